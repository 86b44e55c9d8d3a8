// YRyxImporter: reads a file into a scene through the reader of one of seventeen formats, with
// the take and scene information of a native file read once, and the reader's errors passed on
// under the I/O table's ids with the reader's text and the file's name.
#pragma once

#include "foundation/yarrayul.h"
#include "io/yryxio.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxNativeReader;
class YRyxReader;
class YRyxScene;
class YRyxSceneInfo;
class YRyxTakeInfo;
class YStreamOptionsRyx;

class YRyxImporter : public YRyxIO
{
public:
    enum EFileFormat
    {
        eRyxAscii = 0,
        eRyxBinary = 1,
        eRyxEncrypted = 2,
        eBiovisionBvh = 3,
        eMotionAnalysisHtr = 4,
        eMotionAnalysisTrc = 5,
        eAcclaimAsf = 6,
        eAcclaimAmc = 7,
        eViconC3d = 8,
        eAdaptiveOpticsAoa = 9,
        eSuperfluoMcd = 10,
        ePuppeteerVpm = 11,
        eWavefrontMov = 12,
        eAscensionBrd = 13,
        eAutocadDxf = 14,
        e3DStudio3ds = 15,
        eOstalObj = 16,
        eFileFormatCount = 17
    };

    // The readers live in the format libraries above this one, which register them before the
    // first import: the RYX reader serves rows 0 to 2, the others one row each (3 to 16).
    using NativeReaderConstructor = YRyxNativeReader* (*)(YRyxSdkManager& manager, YRyxImporter& importer);
    using ReaderConstructor = YRyxReader* (*)(YRyxSdkManager& manager);
    static void RegisterNativeReader(NativeReaderConstructor constructor);
    // False for a row outside 3 to 16.
    static bool RegisterReader(int index, ReaderConstructor constructor);

    explicit YRyxImporter(YRyxSdkManager& manager);
    ~YRyxImporter() override;

    // Resets, stores the name and opens a native file (by its extension) at once.
    bool Initialize(const char* fileName) override;

    void SetFileFormat(int index) { m_fileFormat = index; }
    int GetFileFormat() const { return m_fileFormat; }
    // "" outside the table.
    static const char* GetFileFormatDescription(int index);
    static const char* GetFileFormatExtension(int index);

    void ResetConfiguration();

    // A scene whose root node was destroyed is refused (error 7): nothing read could be put below it.
    bool Import(YRyxScene& scene, YStreamOptions* options = nullptr);
    bool Import(YRyxScene& scene, YStreamOptions* options, IRyxObject* file);

    // Generation 0 lets the reader parse the file, 1 takes what it has at hand. The caller
    // destroys the option set (ReleaseImportOptions).
    YStreamOptions* GetImportOptions(int generation = 0);
    YStreamOptionsRyx* GetImportOptions(IRyxObject* file);
    void ReleaseImportOptions(YStreamOptions* options);
    bool UpdateImportOptions(YStreamOptions* options);

    // Majors 1 to 4 read as 5.0.0.
    void GetFileVersion(int& major, int& minor, int& revision) const;
    bool GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height) const;

    // Native files only; the first query reads the file's options once.
    int GetTakeCount();
    // Null outside 0 .. count - 1.
    YRyxTakeInfo* GetTakeInfo(int index);
    YString GetCurrentTakeName();
    YRyxSceneInfo* GetSceneInfo();

    bool FileOpen();
    // Whether a reader holds the file open (Initialize opens a ".ryx" name at once, FileOpen any).
    bool IsFileOpen() const { return m_reader != nullptr; }
    void FileClose();
    void Reset();

private:
    bool IsNative() const { return m_fileFormat >= eRyxAscii && m_fileFormat <= eRyxEncrypted; }
    // What FileOpen and Import do, inside the catch of a failed allocation.
    bool OpenReader();
    bool ImportWithReader(YRyxScene& scene, YStreamOptions* options);
    // True, with the error set, for a scene without root node.
    bool RefusesRootlessScene(const YRyxScene& scene);
    // The reader's error under the table's id, with its text and the file's name.
    void SetReaderError();
    YRyxReader* MakeReader();
    YRyxNativeReader* MakeNativeReader();
    bool ReadTakeInformation();
    void FreeTakes();
    // True, with the options destroyed and the password error set, when they come from a protected
    // file that the importer's password does not open.
    bool RefuseLockedOptions(YStreamOptionsRyx& options, YRyxNativeReader& reader, IRyxObject* file);
    // The reader's error (the password one with its own text) naming the file object's file when
    // the importer has no file name; a null file object names the importer's.
    void SetFileObjectError(IRyxObject* file, int id, const char* text);
    void CopyFrom(const YStreamOptionsRyx& options);
    void CopyTo(YStreamOptionsRyx& options) const;

    int m_fileFormat = eRyxAscii;
    YRyxReader* m_reader = nullptr;
    // The same reader when it is the RYX one, else null.
    YRyxNativeReader* m_nativeReader = nullptr;
    bool m_takeInfoRead = false;
    YArrayTemplate<YRyxTakeInfo*> m_takeInfo;
    YRyxSceneInfo* m_sceneInfo = nullptr;
    YString m_currentTakeName;
    int m_version[3] = {0, 0, 0};
    bool m_hasRenderResolution = false;
    YString m_renderCamera;
    YString m_renderMode;
    double m_renderWidth = 0.0;
    double m_renderHeight = 0.0;
};

} // namespace ryxsdk_600
