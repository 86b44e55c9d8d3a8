// Version 6 meshes and layer elements through whole documents.
#include "ryxformat/tests/ryxformattest.h"
