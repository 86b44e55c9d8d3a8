// The import object: open, take, read.
#include "plugin/ryxsornimport.h"

#include "foundation/ryxlogfile.h"
#include "io/yryximporter.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornuserparams.h"
#include "scene/yryxscene.h"

using namespace ryxsdk_600;

RyxSornImport::RyxSornImport() : m_manager(RyxSornSdkManager::eImport) {}

RyxSornImport::~RyxSornImport()
{
    CloseProject();
}

HStatus RyxSornImport::OpenProject(const HString& fileName)
{
    CloseProject();
    m_importer = m_manager.CreateYRyxImporter();
    if (!m_importer || !m_importer->Initialize(fileName.asChar())) return HStatus::kNotFound;
    return HStatus::kSuccess;
}

HStatus RyxSornImport::CloseProject()
{
    if (m_importer) m_manager.DestroyYRyxImporter(m_importer);
    m_importer = nullptr;
    DestroyScene();
    return HStatus::kSuccess;
}

void RyxSornImport::SetTakeName(const char* name)
{
    m_takeName = name;
}

void RyxSornImport::DestroyScene()
{
    if (m_scene) m_manager.DestroyYRyxScene(m_scene, true);
    m_scene = nullptr;
}

HStatus RyxSornImport::Import()
{
    DestroyScene();
    YRyxScene* scene = m_manager.CreateYRyxScene();
    if (m_importer && scene && m_importer->Import(*scene))
    {
        m_scene = scene;
        m_scene->SetCurrentTake(m_takeName);
        return HStatus::kSuccess;
    }

    const YString fileName = m_importer ? m_importer->GetFileName() : YString("");
    const YString error = m_importer ? YString(m_importer->GetLastErrorString()) : YString("No file is open.");
    if (scene) m_manager.DestroyYRyxScene(scene, true);
    {
        YString header("File import: ");
        header += fileName;
        RyxLogFile log("ryxsornlog.txt", header, true, true);
        log += error;
    }
    // Last: the dialog is a call-out, after which nothing of this object is touched.
    if (RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kImportShowUI))
    {
        RyxSornConfirmDialog dialog;
        dialog.Title("RYX import Error");
        dialog.Message(error);
        dialog.Button(0, "Ok");
        dialog.Pop();
    }
    return HStatus::kFailure;
}
