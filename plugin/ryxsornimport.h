// RyxSornImport: the import object the commands share. It owns its SDK manager (import mode), the
// importer of the file it opened, and the scene the file was read into.
#pragma once

#include "foundation/ystringa.h"
#include "plugin/ryxsornsdkmanager.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

namespace ryxsdk_600
{
class YRyxImporter;
class YRyxScene;
} // namespace ryxsdk_600

class RyxSornImport
{
public:
    // Opens no file.
    RyxSornImport();
    // Closes the project; the manager goes with everything it made.
    ~RyxSornImport();
    RyxSornImport(const RyxSornImport&) = delete;
    RyxSornImport& operator=(const RyxSornImport&) = delete;

    // Closes what was open, then makes an importer and initialises it with the file; the status
    // code 7 (not found) when that fails, success otherwise.
    HStatus OpenProject(const HString& fileName);
    // Destroys the importer and the scene, if any; always succeeds.
    HStatus CloseProject();
    // The take made current after the read.
    void SetTakeName(const char* name);
    const ryxsdk_600::YString& GetTakeName() const { return m_takeName; }

    // Reads the opened file, with the takes its importer has selected, into a new SDK scene and
    // makes the stored take current there; builds nothing in the host. A failed read is reported
    // in the plug-in log ("ryxsornlog.txt" in the master directory) and, when parameter 51 is set,
    // in an "RYX import Error" dialog, and gives the failure status.
    HStatus Import();

    // Read-only: the importer and the scene are destroyed through this object alone.
    const RyxSornSdkManager& GetSdkManager() const { return m_manager; }
    // Null until a project is opened.
    ryxsdk_600::YRyxImporter* GetImporter() const { return m_importer; }
    // The scene of the last import that succeeded, until the next Import or CloseProject; else null.
    ryxsdk_600::YRyxScene* GetScene() const { return m_scene; }

private:
    void DestroyScene();

    RyxSornSdkManager m_manager;
    ryxsdk_600::YRyxImporter* m_importer = nullptr;
    ryxsdk_600::YRyxScene* m_scene = nullptr;
    ryxsdk_600::YString m_takeName;
};
