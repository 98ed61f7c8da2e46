// Names from the records as the web page writes them, and SKARNVLD.WEB as
// the door reads it at every start.
#include <cstdlib>
#include <string>

#include "door/web_path.h"
#include "platform/html_text.h"
#include "tests/fuzz/fuzz_session.h"

namespace {

// Whether text is well-formed UTF-8 (what the page's charset promises).
bool WellFormed(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += length;
    }
    return true;
}

// Every "&" begins one of the references the escape writes; nothing that
// opens a tag or ends an attribute is left.
bool OnlyText(const std::string& html) {
    if (html.find_first_of("<>\"'") != std::string::npos) return false;
    for (size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
        bool known = false;
        for (const char* reference : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
            known = known || html.compare(at, std::string(reference).size(), reference) == 0;
        if (!known) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string html = platform::HtmlText(bytes);
    if (!WellFormed(html) || !OnlyText(html)) std::abort();
    if (!WellFormed(platform::ShownUnicode(bytes))) std::abort();

    FuzzSession session;
    FuzzDirectory().WriteFile("SKARNVLD.WEB", bytes);
    Contained([] { ReadWebPagePath(); });
    return 0;
}
