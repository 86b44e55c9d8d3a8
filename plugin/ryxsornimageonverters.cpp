// The host's image converters. Until they are built, nothing is registered.
#include "plugin/ryxsornimageonverters.h"

void RyxSornRegisterImageConverters(ryxsdk_600::YRyxSdkManager*) {}
