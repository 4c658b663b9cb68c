#pragma once

// Qt's Russian texts, shared with the command-line tools.
#include "core/QtRussian.h"
