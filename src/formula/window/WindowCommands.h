#pragma once
// The ids of the commands a formula window runs from its keys, menus and
// bars; the command table beside them says what each insert command does.

#include "catalogue/CommandTable.h"
