// YRyxWriterRyxBase: what the version 5 and version 6 RYX writers share: creating and closing
// their file, the options they take (native, or motion-capture options turned into native ones),
// the frame of a write around the document's steps (checks, file object, a failed step stopping
// the later ones, the main section closed and the "Summary" written after it), the password, the
// scene-info and thumbnail blocks, and progress.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/yset.h"
#include "foundation/ystringa.h"
#include "io/yryxwriter.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxCamera;
class YRyxExporter;
class YRyxNode;
class YRyxNull;
class YRyxGeometry;
class YRyxNurb;
class YRyxPatch;
class YRyxSceneInfo;
class YRyxTakeNodeContainer;
class YRyxTexture;
class YRyxThumbnail;
class YStreamOptionsRyx;

class YRyxWriterRyxBase : public YRyxNativeWriter
{
public:
    enum EExportMode
    {
        eAscii = 0,
        eBinary = 1,
        eEnciphered = 2 // binary and enciphered
    };

    // Closes a file still held.
    ~YRyxWriterRyxBase() override;

    // 0, 1 or 2; call before FileCreate.
    void SetExportMode(int mode) override;
    // Written when the options of a write carry no password; an ASCII file cannot hold one, so
    // such a write is refused. Wiped when replaced or destroyed.
    void SetPassword(const char* password) override;
    int GetExportMode() const { return m_exportMode; }
    // Creates the file (made full from the current folder) through a temporary twin that
    // FileClose puts in place.
    bool FileCreate(const char* fileName) override;
    // Puts the file in place only when a write into it succeeded; otherwise the twin goes and the
    // file that was there stays as it was (a failed or refused write, one cut short by a failed
    // allocation, or none at all).
    bool FileClose() override;
    bool IsFileOpen() override { return m_ownFile != nullptr; }
    YStreamOptions* GetWriteOptions() override { return GetWriteOptions(nullptr); }
    // New options as YStreamOptionsRyxCreate makes them; the file object is not used.
    YStreamOptions* GetWriteOptions(IRyxObject* file) override;
    bool Write(YRyxScene& scene, YStreamOptions* options) override { return Write(scene, options, nullptr); }
    // Writes the scene: into the writer's own file, followed by its "Summary", or into the
    // current block of a given file object, without closing or summarising anything. A password
    // (the options', else the writer's) goes into either; one the file cannot hold where it stands
    // (ASCII, inside a block, already protected) refuses the write before anything is written.
    bool Write(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) override;

    // Whether a camera of the scene names a background image.
    static bool NamesCameraBackground(YRyxScene& scene);

protected:
    // version5: header version 5800, the file object marked before version 6, scene information
    // without the "UserData" value; otherwise 6000.
    YRyxWriterRyxBase(YRyxSdkManager& manager, YRyxExporter& exporter, bool version5);

    // The document's steps, each through RunStep; true when all of them succeeded.
    virtual bool WriteDocument(YRyxScene& scene) = 0;
    // Before the frame's checks, and after its closing work, also when a check or step failed.
    virtual void BeforeWrite(YRyxScene& scene) {}
    virtual void AfterWrite(YRyxScene& scene) {}
    // The number of media the document wrote, for the "Summary".
    virtual int GetMediaCount() const { return 0; }

    // Runs one step of the document unless an earlier one failed. A step that answers false, or
    // leaves an error in the file object, fails the write: "Out of disk space" for the file
    // object's error (and for a step that gave no reason of its own), and every later step is
    // skipped. True while the write has not failed.
    bool RunStep(const std::function<bool()>& step);
    bool WriteFailed() const { return m_stepFailed; }

    // The scrambled password field, when the write has a password (PasswordToWrite).
    bool WritePassword();
    // The options' password when they ask for one, else the writer's; null when there is none.
    const YString* PasswordToWrite() const;
    // The "Summary" of a finished document; nothing when the file takes no extension section.
    void WriteExtensionSection(YRyxScene& scene, int mediaCount);
    void WriteSceneInfo(YRyxSceneInfo* sceneInfo);
    void WriteThumbnail(YRyxThumbnail* thumbnail);
    // Reports counter x 100 / total, then counts one more.
    void ReportProgress(const char* text, const char* detail = nullptr);
    // The current take the file names: the scene's, or the default take, said once in the message,
    // when no object has a take of the scene's name (every object then plays its default take).
    YString WrittenCurrentTake(YRyxScene& scene);
    // A line of the message the caller reads after the write.
    void AddRemark(const char* text);
    // The same, unless the message holds that line already.
    void AddRemarkOnce(const char* text);
    bool IsVersion5() const { return m_version5; }

    // --- the pieces of a "Model" block both versions write alike ---
    // "MultiLayer" and "MultiTake".
    void WriteYRyxNodeAnimationSettings(YRyxNode& node);
    // "Hidden" for a hidden node, "Shading" for modes 1 to 5.
    void WriteYRyxNodeShading(YRyxNode& node);
    void WriteYRyxNodeCullingType(YRyxNode& node);
    // The attribute's record, chosen by its kind, the version and the node-attributes option.
    void WriteYRyxNodeAttribute(YRyxNode& node);
    // "Properties60" after pivot set 0 and the limits were copied into the properties; nothing
    // while the file object is marked as older than version 6.
    void WriteYRyxNodeProperties(YRyxNode& node);
    // An IK effector's reach lives in its default take: its two reach properties (made when
    // missing, as a read makes them) take those values before a property list is written.
    void RefreshIKReachProperties(YRyxNode& node);
    // The null record; without a null, that of a node without attribute.
    void WriteYRyxNull(YRyxNull* null);
    // The attribute records their parts write (each nothing until then).
    void WriteYRyxMarker(YRyxNode& node);
    void WriteYRyxSkeleton(YRyxNode& node);
    void WriteYRyxMesh(YRyxNode& node);
    void WriteYRyxNurb(YRyxNode& node);
    void WriteYRyxPatch(YRyxNode& node);
    void WriteYRyxCamera(YRyxNode& node);
    void WriteYRyxCameraSwitcher(YRyxNode& node);
    void WriteYRyxLight(YRyxNode& node);
    void WriteYRyxOpticalReference(YRyxNode& node);
    // The version 5 camera record; leaveOutType drops its leading "Type" "Camera" (producer cameras).
    void WriteYRyxCameraRecord(YRyxCamera& camera, bool leaveOutType);
    // "Type" with the node's type name and "TypeFlags" with each of its type flags.
    void WriteNodeType(YRyxNode& node);

    // --- the "Takes" section both writers write ---
    // The section with one "Take" per selected take but "Default" (take info made when missing);
    // the scene's current take is the same afterwards.
    bool WriteTakesSection(YRyxScene& scene);
    // One take record of the object, when it has a take node of that name; with scaleShininess a
    // material shininess curve is stored x100.
    void WriteTakeNode(YRyxTakeNodeContainer& object, const char* takeName, const char* recordName,
                       bool scaleShininess);
    // The take record of a node below the root ("Model"); a writer may give the node's curves a
    // form of its file's around it.
    virtual void WriteNodeTakeRecord(YRyxNode& node, const char* takeName);

    // The NURBS and patch fields of either version around the geometry data, which geometry
    // writes (version 5: after "Type"; version 6: after the surface's own fields).
    void WriteYRyxNurbFields(YRyxNurb& nurb, const std::function<void(YRyxGeometry&)>& geometry, bool version5);
    void WriteYRyxPatchFields(YRyxPatch& patch, const std::function<void(YRyxGeometry&)>& geometry, bool version5);
    // One patch type name as a value of the open field; nothing outside 0 to 4.
    static void WriteYRyxPatchTypeValue(IRyxObject& file, int type);

    YRyxExporter& m_exporter;
    // The writer's own file object, and the one the write under way works through.
    IRyxObject* m_ownFile = nullptr;
    IRyxObject* m_file = nullptr;
    // Set only while Write runs.
    YStreamOptionsRyx* m_options = nullptr;
    int m_exportMode = eBinary;
    int m_progressCounter = 0;
    int m_progressTotal = 0;
    // Texture and material to their animated channels (version 5 animated properties).
    YSet m_textureChannels{20};
    YSet m_materialChannels{20};
    // Why the takes section cannot be written: the first key a read would not give back.
    std::string m_keyNotGivenBack;
    // The takes as the takes section wrote them (spans it computed included), for the summary.
    std::vector<YRyxTakeInfo> m_writtenTakes;

    // The names of the scene's textures (file, relative file, clip) and cameras' background
    // clips, kept before the write names clips of its own and put back after it; each object
    // held across the write's call-outs.
    void KeepMediaNames(YRyxScene& scene);
    void PutBackMediaNames();
    struct KeptTexture
    {
        YRyxTexture* texture;
        YString fileName;
        YString relativeFileName;
        YString mediaName;
    };
    struct KeptCamera
    {
        YRyxCamera* camera;
        YString mediaName;
    };
    std::vector<KeptTexture> m_keptTextures;
    std::vector<KeptCamera> m_keptCameras;
    std::deque<YRyxTakeNodeContainer::Hold> m_keptTextureHolds;
    std::deque<YRyxNodeAttribute::Hold> m_keptCameraHolds;

private:
    bool m_version5;
    bool m_stepFailed = false;
    YString m_password;
    // Whether the last write into the writer's own file succeeded: only then does FileClose put
    // the file in place.
    bool m_documentWritten = false;
};

} // namespace ryxsdk_600
