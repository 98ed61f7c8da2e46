#include "door/hooks.h"

#include "door/session.h"

DoorHooks Hooks;

void CloseSession() {
    if (Hooks.closeSession) Hooks.closeSession();
    DoorShutdown();
}

void StartSetup(const std::string& commandTail) {
    if (Hooks.runSetup) Hooks.runSetup(commandTail);
    DoorShutdown();
}

void StartEditor() {
    if (Hooks.runEditor) Hooks.runEditor();
    DoorShutdown();
}
