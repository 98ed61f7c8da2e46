#!/usr/bin/env bash
# The install rules and skarnvld-mkgame, as a sysop meets them: the tree is
# installed into a scratch root and the installed script makes game
# directories at awkward paths, next to a sysop's files it must not touch.
#   install_test.sh BUILD-DIR
set -uo pipefail
BUILD=$1
WORK=$(mktemp -d /tmp/skarnvld-install-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Debian's games layout, as the package has it.
DESTDIR="$WORK/deb" cmake --install "$BUILD" --prefix /usr >/dev/null || fail "install under /usr"
for path in deb/usr/games/skarnvld deb/usr/games/sk40to41 deb/usr/games/skarnvld-mkgame deb/usr/games/skarnvld-slbc \
            deb/usr/share/games/skarnvld/SKARNVLD.SLB deb/usr/share/games/skarnvld/SKARNVLD.HPS \
            deb/usr/share/games/skarnvld/SKARNVLD.ANS deb/usr/share/games/skarnvld/SKARNVLD.ASC \
            deb/usr/share/games/skarnvld/SKARNVLD.CFG deb/usr/share/games/skarnvld/messages.txt \
            deb/usr/share/doc/skarnvld/copyright deb/usr/share/man/man6/skarnvld.6.gz \
            deb/usr/share/man/man6/sk40to41.6.gz; do
    [ -e "$WORK/$path" ] || fail "not installed: $path"
done

# Every installed program says what it is as the door does, by its
# installed name: --version the same line with its own name, --help its
# use on standard output; an option it does not know is refused by name.
GAMES="$WORK/deb/usr/games"
door_version=$("$GAMES/skarnvld" --version)
[ "$door_version" = "skarnvld (The Skarnvolden Card Game) 4.1" ] || fail "skarnvld --version: $door_version"
for program in skarnvld sk40to41 skarnvld-mkgame skarnvld-slbc skarnvld-monitor skarnvld-league; do
    [ -x "$GAMES/$program" ] || continue
    out=$("$GAMES/$program" --version 2>&1)
    [ "$out" = "$program ${door_version#skarnvld }" ] || fail "$program --version: $out"
    out=$("$GAMES/$program" --help 2>/dev/null) && [[ $out == "Usage: $program"* ]] \
        || fail "$program --help: $(printf '%s' "$out" | head -n 1)"
    [ "$program" = skarnvld ] && continue  # the door's refusal is a start-up failure, told on standard error
    if out=$(cd "$WORK" && "$GAMES/$program" --no-such-option 2>&1 >/dev/null); then
        fail "$program took --no-such-option"
    elif [[ $out != *"unknown option --no-such-option"* && $out != *'"--no-such-option"'* ]]; then
        fail "$program refused --no-such-option without naming it: $out"
    fi
done

# Every link of the installed README reaches an installed file.
DOC="$WORK/deb/usr/share/doc/skarnvld"
links=$(grep -o '](\([^)]*\))' "$DOC/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:')
[ -n "$links" ] || fail "the installed README has no links to the guides"
for link in $links; do
    [ -e "$DOC/$link" ] || fail "the installed README links to $link, which is not in /usr/share/doc/skarnvld"
done

# The installed compiler makes the same library the build made.
"$WORK/deb/usr/games/skarnvld-slbc" "$WORK/deb/usr/share/games/skarnvld/messages.txt" "$WORK/again.SLB" >/dev/null \
    && cmp -s "$WORK/again.SLB" "$WORK/deb/usr/share/games/skarnvld/SKARNVLD.SLB" || fail "skarnvld-slbc output differs"

cfg_line() { sed -n "${2}p" "$1/SKARNVLD.CFG" | tr -d '\r'; }

# The installed script finds the data of its own root.  The path has blanks,
# quotes, glob and shell characters, a leading dash and non-ASCII letters.
MKGAME="$WORK/deb/usr/games/skarnvld-mkgame"
DATA="$WORK/deb/usr/share/games/skarnvld"
odd="$WORK/game dir/it's \$HOME *[x] \`id\`/-node 1/spæl"
if "$MKGAME" -- "$odd" >"$WORK/out" 2>&1; then
    for f in SKARNVLD.SLB SKARNVLD.HPS SKARNVLD.ANS SKARNVLD.ASC; do
        cmp -s "$odd/$f" "$DATA/$f" || fail "$f not copied from the installed data"
    done
    [ "$(cfg_line "$odd" 6)" = "$odd/" ] || fail "line 6 is not the directory: $(cfg_line "$odd" 6)"
    [ "$(cfg_line "$odd" 5)" = "DOOR.SYS" ] || fail "line 5: $(cfg_line "$odd" 5)"
    [ "$(wc -l < "$odd/SKARNVLD.CFG")" -eq 13 ] || fail "the configuration has not 13 lines"
    [ "$(tr -cd '\r' < "$odd/SKARNVLD.CFG" | wc -c)" -eq 13 ] || fail "the configuration's lines do not end in CR LF"
    cmp -s <(sed -n '1,4p;7,13p' "$odd/SKARNVLD.CFG") <(sed -n '1,4p;7,13p' "$DATA/SKARNVLD.CFG") \
        || fail "lines not given are not the installed defaults"
    # No board is named unless the sysop names one: LOCAL closes with
    # "Closing the BBS Door", whatever the board.
    [ "$(cfg_line "$odd" 10)" = BBS ] || fail "line 10 names a board: $(cfg_line "$odd" 10)"
    # Run from inside, with a relative name, the same directory again.
    (cd "$odd/.." && "$MKGAME" "spæl" >/dev/null) || fail "relative name"
else
    fail "mkgame at an odd path: $(cat "$WORK/out")"
fi

# The closing hint works as printed, whether or not the programs' folder is
# on PATH (root's PATH has no /usr/games).
for path in "/usr/bin:/bin" "$WORK/deb/usr/games:/usr/bin:/bin"; do
    hint=$(PATH=$path "$MKGAME" "$WORK/hint" 2>/dev/null | grep -m1 ' LOCAL$')
    [ -n "$hint" ] || { fail "no hint to try the door (PATH=$path)"; continue; }
    out=$(PATH=$path bash -c "${hint% LOCAL} --version" 2>&1) && [[ $out == skarnvld* ]] \
        || fail "the hint \"$hint\" does not run the door with PATH=$path: $out"
done

# The sysop's own files survive a second run, whatever their letter case;
# --refresh renews the data files only.
G="$WORK/node"
"$MKGAME" --multinode --drop-dir='/bbs/node%NODE%' --drop-name=door32.sys --bbs-name='Den' --sysop-name='Ole' \
    --bbs-type='Mystic' "$G" >/dev/null || fail "mkgame with options"
[ "$(cfg_line "$G" 2)" = Y ] && [ "$(cfg_line "$G" 3)" = Den ] && [ "$(cfg_line "$G" 4)" = Ole ] \
    && [ "$(cfg_line "$G" 5)" = door32.sys ] && [ "$(cfg_line "$G" 6)" = '/bbs/node%NODE%/' ] \
    && [ "$(cfg_line "$G" 10)" = Mystic ] || fail "options not written: $(tr '\r\n' '| ' < "$G/SKARNVLD.CFG")"
printf 'mine\r\n' > "$G/SKARNVLD.CFG"
printf 'players' > "$G/SKARNVLD.DAT"
printf 'champions' > "$G/SKARNVLD.CHP"
printf 'changed texts' > "$G/SKARNVLD.SLB"
"$MKGAME" "$G" >/dev/null || fail "second run"
[ "$(cat "$G/SKARNVLD.CFG")" = $'mine\r' ] && [ "$(cat "$G/SKARNVLD.DAT")" = players ] \
    && [ "$(cat "$G/SKARNVLD.CHP")" = champions ] && [ "$(cat "$G/SKARNVLD.SLB")" = "changed texts" ] \
    || fail "a second run changed the sysop's files"
"$MKGAME" --refresh "$G" >/dev/null || fail "refresh"
cmp -s "$G/SKARNVLD.SLB" "$WORK/deb/usr/share/games/skarnvld/SKARNVLD.SLB" || fail "--refresh left the old library"
[ "$(cat "$G/SKARNVLD.CFG")" = $'mine\r' ] && [ "$(cat "$G/SKARNVLD.DAT")" = players ] || fail "--refresh touched the sysop's files"
L="$WORK/lower"
mkdir "$L" && printf 'lower\r\n' > "$L/skarnvld.cfg"
"$MKGAME" "$L" >/dev/null || fail "run beside a lower-case configuration"
[ ! -e "$L/SKARNVLD.CFG" ] || fail "a SKARNVLD.CFG was written beside the sysop's skarnvld.cfg"
ls -A "$G" "$L" | grep -q '^\.' && fail "temporary files left behind: $(ls -A "$G" "$L")"

# Refused, with a message and nothing written.
while IFS='|' read -r name args; do
    out="$WORK/refused"
    rm -rf "$out"
    eval "set -- $args"
    if "$MKGAME" "$@" >"$WORK/msg" 2>&1; then
        fail "$name: accepted"
    elif ! grep -q . "$WORK/msg"; then
        fail "$name: no message"
    elif [ -e "$out/SKARNVLD.CFG" ]; then
        fail "$name: wrote a configuration"
    fi
done <<'EOF'
backslash in the path|"$WORK/refused/a\\b"
line break in the path|"$WORK/refused/a"$'\n'"b"
line break in a name|--bbs-name=$'a\rb' "$out"
unknown drop file|--drop-name=USERINFO.DAT "$out"
drop file with a folder|--drop-name=x/DOOR.SYS "$out"
lower-case DORINFO|--drop-name=dorinfo1.def "$out"
percent sign in a multi-node path|--multinode "$WORK/refused/100%"
unknown option|--colour "$out"
no directory|--multinode
two directories|"$out" "$out/b"
EOF

[ "$failures" -eq 0 ] && echo "install and skarnvld-mkgame: all checks passed"
exit $((failures > 0))
