// The warning drawn on the card table when the caller's time is nearly up.
#pragma once

void ShowTimeWarning();
