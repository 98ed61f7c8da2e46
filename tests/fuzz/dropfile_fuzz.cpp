// Any bytes as any of the six drop files.
#include <string>

#include "door/dropfile.h"
#include "door/session.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* names[] = {"DOOR.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "CHAIN.TXT", "DORINFO1.DEF", "DOOR32.SYS"};
    FuzzSession session;
    std::string name = names[data[0] % 6];
    Session.DropFileName = name;
    Session.DropFilePath = name;
    Session.AliasWord = data[0] & 0x80;
    FuzzDirectory().WriteFile(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    Contained([] { ReadDropFile(); });
    std::remove(name.c_str());
    return 0;
}
