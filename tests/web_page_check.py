#!/usr/bin/env python3
"""Reads a standings page as a browser's HTML5 parser reads it (html5lib)
and checks what a visitor is shown: the title, every player in the table in
order, the chart's labels, and nothing in the document that could run.

usage: web_page_check.py PAGE EXPECTED.json [--valid]

EXPECTED holds {"title": ..., "names": [...], "columns": n} and, when the
chart's labels are more than "rank. name", "labels": [...].  With --valid
the parser must also report no error: the page as the door wrote it is
valid HTML5 (a browser's dump of its DOM need not be byte for byte).
Prints what is wrong and exits 1; exits 0 when all is as expected."""
import json
import sys

import html5lib


def local(tag):
    """A tag without its namespace (SVG elements carry one)."""
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def text(element):
    return "".join(element.itertext())


def cells(row, kind):
    return [td for td in row if local(td.tag) == "td" and kind in td.get("class", "").split()]


def main():
    page_path, expected_path = sys.argv[1], sys.argv[2]
    valid = "--valid" in sys.argv[3:]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with open(page_path, encoding="utf-8") as f:
        source = f.read()
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"), namespaceHTMLElements=False)
    document = parser.parse(source)
    wrong = []
    if valid and parser.errors:
        wrong.append("parse errors: %r" % (parser.errors[:5],))

    title = document.find("./head/title")
    if title is None or text(title) != expected["title"]:
        wrong.append("title %r, not %r" % (None if title is None else text(title), expected["title"]))

    for element in document.iter():
        tag = local(element.tag)
        if tag in ("script", "iframe", "object", "embed", "img", "link", "base", "form", "foreignObject"):
            wrong.append("a <%s> element" % tag)
        for name in element.attrib:
            if local(name).lower().startswith("on"):
                wrong.append("an event handler %s on <%s>" % (name, tag))

    tables = document.findall(".//table")
    if len(tables) != 1:
        wrong.append("%d tables, not one" % len(tables))
    else:
        rows = tables[0].findall("./tbody/tr")
        names = [text(cells(row, "name")[0]) for row in rows if cells(row, "name")]
        ranks = [text(cells(row, "rank")[0]) for row in rows if cells(row, "rank")]
        if names != expected["names"]:
            wrong.append("table names %r, not %r" % (names, expected["names"]))
        if ranks != [str(i + 1) for i in range(len(expected["names"]))]:
            wrong.append("ranks %r" % (ranks,))
        for i, row in enumerate(rows):
            count = len([td for td in row if local(td.tag) == "td"])
            if count != expected["columns"]:
                wrong.append("row %d has %d cells, not %d" % (i + 1, count, expected["columns"]))

    labels = [text(span) for span in document.iter() if "bar-label" in span.get("class", "").split()]
    wanted = expected.get("labels") or ["%d. %s" % (i + 1, name) for i, name in enumerate(expected["names"][:10])]
    if labels != wanted:
        wrong.append("chart labels %r, not %r" % (labels, wanted))
    bars = [e for e in document.iter() if local(e.tag) == "svg"]
    if len(bars) != len(wanted):
        wrong.append("%d bars, not %d" % (len(bars), len(wanted)))

    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
