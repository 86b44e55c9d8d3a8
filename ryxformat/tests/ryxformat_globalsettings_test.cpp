#include "ryxformat/tests/ryxformattest.h"
