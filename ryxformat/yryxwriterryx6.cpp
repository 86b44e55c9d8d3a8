#include "ryxformat/yryxwriterryx6.h"

#include "io/ystreamoptionsryx.h"

namespace ryxsdk_600
{

YRyxWriterRyx6::YRyxWriterRyx6(YRyxSdkManager& manager, YRyxExporter& exporter)
    : YRyxWriterRyxBase(manager, exporter, false)
{
}

bool YRyxWriterRyx6::WriteDocument(YRyxScene& scene)
{
    PrepareScene(scene);
    RunStep([&] { return WriteObjectDefinition(scene); });
    RunStep([&] { return WriteObjectProperties(scene); });
    // In the section's top-level list, where readers look for it (inside "Objects" the file object
    // refuses it).
    RunStep([&] { return WritePassword(); });
    RunStep([&] { return WriteObjectRelations(scene); });
    RunStep([&] { return WriteObjectConnections(scene); });
    RunStep([&] { return WriteAnimation(scene); });
    if (m_options->GetOption(YStreamOptionsRyx::eGlobalSettings))
        RunStep([&] { return WriteVersion5Settings(scene); });
    RestoreScene(scene);
    return !WriteFailed();
}

} // namespace ryxsdk_600
