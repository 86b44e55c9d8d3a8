// The bug reporter's fixed texts and the checks and look-ups behind its window: launch arguments,
// e-mail validity, bundle values, argument sizes, the script's place and the stored e-mail.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace bugreport
{

// Folder below ../share beside the executable that holds submit_bug.sh.
inline constexpr char kProgramName[] = "ryxbugreporter";

// Defaults key of the e-mail address remembered from an earlier run.
inline constexpr char kEmailPref[] = "Users-Email";

// Words the script receives for the reproducibility tags 0, 1 and 2.
inline constexpr std::array<const char*, 3> kReproducableStringsSHScript = {"Always", "Sometimes",
                                                                            "FirstTime"};

// Issue types fixed by a launch argument; the pop-up offers them only then.
inline constexpr int kTypeFatalError = 5;
inline constexpr int kTypeCrash = 6;
inline constexpr int kTypeExceptionOrAssertion = 7;

// Shown when a submission fails: the support address comes from the build.
extern const QString kContactSupport;
// Page of questions about bug reporting, opened by Help; a build setting too.
extern const QString kHelpUrl;

// The issue type fixed by the launch arguments, -1 when none; argv[0] counts, the last match wins.
int LaunchTypeFromArguments(int argc, const char* const* argv);

// True when the text holds a line break (line feed, carriage return, vertical tab, form feed, next
// line, line or paragraph separator): a single-line field that holds one could add lines of its own
// to the report.
bool HasLineBreak(const QString& text);

// True when the text exists, contains an '@' and holds no line break.
bool IsValidEmail(const std::optional<QString>& text);

// A version or build number as sent to the script: missing, empty or the development
// placeholder become "unknown".
QString BundleValueOrUnknown(const std::optional<QString>& value, const QString& developmentPlaceholder);

// The compiled-in version and build number (nullopt when the build gave none).
std::optional<QString> BundleVersion();
std::optional<QString> BundleBuildNumber();

// Why the attachment named cannot be handed to the script, "" when it can: a name that holds
// replacement characters and names nothing stands for a file whose name is not UTF-8, which the
// window only knows by another name.
QString AttachmentNameRefusal(const QString& attachment);

// The failure message with the submission script's reason (the last of its "submit_bug.sh: "
// lines on its error output) below it; the message alone when it gave none.
QString WithScriptReason(const QString& message, const QByteArray& scriptErrors);

// Linux refuses a single argument of 32 pages of 4 KiB or more (MAX_ARG_STRLEN, counting its NUL;
// larger pages only allow more), and the whole argument and environment block above ARG_MAX.
inline constexpr qsizetype kMaxArgumentBytes = 32 * 4096 - 1;
bool ArgumentsFitForLaunch(const QString& program, const QStringList& arguments);

// ../share/<program>/submit_bug.sh beside the running executable's real folder.
QString SubmissionScriptPath();

// The INI file of the remembered e-mail, under $XDG_CONFIG_HOME.
QString DefaultSettingsPath();
std::optional<QString> LoadStoredEmail(const QString& settingsPath);
// Writes through a temporary file and a rename; false when the file could not be written.
bool StoreEmail(const QString& settingsPath, const QString& email);

// Where the proposed e-mail address comes from when none is stored.
class IUserEmailProvider
{
public:
    virtual ~IUserEmailProvider() = default;
    virtual std::optional<QString> UserEmail() const = 0;
};

// The EMAIL environment variable, as mail and packaging tools read it.
class EnvironmentEmailProvider : public IUserEmailProvider
{
public:
    std::optional<QString> UserEmail() const override;
};

} // namespace bugreport
