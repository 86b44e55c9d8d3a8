// YRyxExporter: writes a scene to a file through the writer of one of nineteen formats (five of
// them native), made for each export and deleted after it; a writer's failure is passed on under
// the I/O table's ids.
#pragma once

#include <string>

#include "io/yryxio.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxNativeWriter;
class YRyxScene;
class YRyxWriter;
class YStreamOptionsRyx;

class YRyxExporter : public YRyxIO
{
public:
    enum EFileFormat
    {
        eRyxBinary = 0,
        eRyxAscii = 1,
        eRyxEncrypted = 2,
        eRyx5Binary = 3,
        eRyx5Ascii = 4,
        eBiovisionBvh = 5,
        eMotionAnalysisHtr = 6,
        eMotionAnalysisTrc = 7,
        eAcclaimAsf = 8,
        eAcclaimAmc = 9,
        eViconC3d = 10,
        eAdaptiveOpticsAoa = 11,
        eSuperfluoMcd = 12,
        ePuppeteerVpm = 13,
        eWavefrontMov = 14,
        eAscensionBrd = 15,
        eAutocadDxf = 16,
        e3DStudio3ds = 17,
        eOstalObj = 18,
        eFileFormatCount = 19
    };

    // The writers live in the format libraries above this one, which register them before the
    // first export: the version 6 writer serves rows 0 to 2, the version 5 writer rows 3 and 4, the
    // others one row each (5 to 18).
    using NativeWriterConstructor = YRyxNativeWriter* (*)(YRyxSdkManager& manager, YRyxExporter& exporter);
    using WriterConstructor = YRyxWriter* (*)(YRyxSdkManager& manager);
    static void RegisterNativeWriters(NativeWriterConstructor version6, NativeWriterConstructor version5);
    // False for a row outside 5 to 18.
    static bool RegisterWriter(int index, WriterConstructor constructor);

    explicit YRyxExporter(YRyxSdkManager& manager);
    ~YRyxExporter() override;

    // Resets and stores the name; no file is touched.
    bool Initialize(const char* fileName) override;

    void SetFileFormat(int index) { m_fileFormat = index; }
    int GetFileFormat() const { return m_fileFormat; }
    // "" outside the table.
    static const char* GetFileFormatDescription(int index);
    static const char* GetFileFormatExtension(int index);
    void SetFileModeBinary(bool binary) { m_fileFormat = binary ? eRyxBinary : eRyxAscii; }
    bool IsFileModeBinary() const { return m_fileFormat == eRyxBinary || m_fileFormat == eRyx5Binary; }

    // All states on but embedding media (state 3).
    void ResetConfiguration();

    // Without options, a RYX row uses the exporter's states and any other row the options its
    // writer gives (GetExportOptions); the options of another format are refused before the file
    // is touched.
    bool Export(YRyxScene& scene, YStreamOptions* options = nullptr);
    // Into the file object where it stands, through the version 5 writer, with the exporter's
    // password unless the options carry one.
    bool Export(YRyxScene& scene, YStreamOptions* options, IRyxObject* file);

    // The caller destroys the option set (ReleaseExportOptions).
    YStreamOptions* GetExportOptions();
    YStreamOptions* GetExportOptions(IRyxObject* file);
    void ReleaseExportOptions(YStreamOptions* options);

    // Makes the writer of the current format; false outside the table or with none registered.
    bool FileCreatePart1();
    bool FileCreatePart2();
    void FileClose();
    void Reset();

private:
    bool IsNative() const { return m_fileFormat >= eRyxBinary && m_fileFormat <= eRyx5Ascii; }
    // What Export does, inside the catch of a failed allocation.
    bool ExportWithWriter(YRyxScene& scene, YStreamOptions* options);
    // The writer's error under the table's id, with its text and the file's name.
    void SetWriterError(YRyxWriter& writer);
    // The same, naming the file object's file when the exporter has no name.
    void SetFileObjectWriterError(YRyxWriter& writer, IRyxObject* file);
    // Whether a writer is registered for the format number (none is made to know it).
    bool HasWriter() const;
    // 'Cannot write "FILE": ' and why the format number gives no writer.
    std::string NoWriterText() const;
    // What the row takes when the options given are another format's; "" when it takes them (or
    // has no writer to ask).
    std::string RefusedOptions(YStreamOptions& options);
    YRyxNativeWriter* MakeVersion5Writer();
    void CopyTo(YStreamOptionsRyx& options) const;
    void ExchangeSceneInfo(YRyxScene& scene, YStreamOptionsRyx& options);

    int m_fileFormat = eRyxBinary;
    YRyxWriter* m_writer = nullptr;
};

} // namespace ryxsdk_600
