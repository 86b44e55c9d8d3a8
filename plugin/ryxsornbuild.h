// The plug-in's build constants: those both builds share, and those of the host API version one
// build is made for (ryxsornbuild.cpp, compiled once per version with RYX_SORN_HOST_VERSION).
#pragma once

namespace RyxSornBuild
{
constexpr const char* kVendor = "Ostal";
constexpr const char* kPluginVersion = "6.0.2";
constexpr const char* kBuildNumber = "20050511";
constexpr const char* kTranslatorName = "Ryx";

// The host version number: 65 or 60.
int HostVersion();
// The host API version the build requires: 6.5 or 6.0.
double RequiredApiVersion();
// The API version the host reads from the loaded library: "650" or "600".
const char* ApiVersionString();
} // namespace RyxSornBuild
