/*
 * Defines the flag, starting false: no editor is open at start-up.
 */
#include "foundation/EditorOpenFlag.h"

bool EditorOpenFlag = false;
