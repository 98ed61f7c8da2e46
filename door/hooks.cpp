#include "door/hooks.h"

#include "door/session.h"

DoorHooks Hooks;

void CloseSession() {
    if (Hooks.closeSession) Hooks.closeSession();
    DoorShutdown();
}

void DrawTimeWarning() {
    if (Hooks.showTimeWarning) Hooks.showTimeWarning();
}

void StartSetup(const std::string& commandTail) {
    if (Hooks.runSetup) Hooks.runSetup(commandTail);
    DoorShutdown();
}

void StartEditor() {
    if (Hooks.runEditor) Hooks.runEditor();
    DoorShutdown();
}
