#include "sysop/tools.h"

#include "door/hooks.h"

void InstallSysopTools() {
    Hooks.runSetup = RunSetup;
    Hooks.runEditor = RunEditor;
}
