#include "door/startfailure.h"

#include "door/sysopnote.h"

void NoteStartFailure(const std::string& reason) { NoteForSysop("START-UP FAILURE", reason); }
