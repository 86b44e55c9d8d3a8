// The host's image converters, registered with the SDK manager so that media in formats the RYX
// file does not embed as they are travel as TIFF copies.
#pragma once

namespace ryxsdk_600
{
class YRyxSdkManager;
}

// Does nothing for a null manager.
void RyxSornRegisterImageConverters(ryxsdk_600::YRyxSdkManager* manager);
