// The card table screen.
#pragma once

void ClearCards();
