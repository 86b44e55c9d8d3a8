// YRyxWriterRyx6: the version 6 RYX writer (header version 6000): object definitions, the objects,
// their relations and connections, the takes and, with the global settings option, those settings
// in their version 5 form.
#pragma once

#include "ryxformat/yryxwriterryxbase.h"

namespace ryxsdk_600
{

class YRyxWriterRyx6 : public YRyxWriterRyxBase
{
public:
    YRyxWriterRyx6(YRyxSdkManager& manager, YRyxExporter& exporter);

protected:
    bool WriteDocument(YRyxScene& scene) override;

    // --- the document's steps, in the order WriteDocument runs them ---
    // Connects materials, textures and videos to their users and makes deformers from links.
    void PrepareScene(YRyxScene& scene);
    bool WriteObjectDefinition(YRyxScene& scene);
    bool WriteObjectProperties(YRyxScene& scene);
    bool WriteObjectRelations(YRyxScene& scene);
    bool WriteObjectConnections(YRyxScene& scene);
    // The "Takes" section, whatever the animation option says.
    bool WriteAnimation(YRyxScene& scene);
    // Option 9: the "Version5" block.
    bool WriteVersion5Settings(YRyxScene& scene);
    // Removes what PrepareScene made for the write, whether or not a step failed.
    void RestoreScene(YRyxScene& scene);
};

} // namespace ryxsdk_600
