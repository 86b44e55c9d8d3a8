// The bug reporter's checks and look-ups that need no window.
#include "reporter/reportercore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace bugreport
{

// Answers the window's questions without touching any widget and keeps no state between calls. One
// group of functions judges input before a launch: line breaks, the e-mail address, the
// attachment's name and the size of the arguments. Another finds the script, the settings file and
// the build's values, and a third loads and stores the address. The loaders return an address as
// they find it, so the caller has to run IsValidEmail on it.
const QString kContactSupport =
    QStringLiteral("Please make sure you are connected to the internet. Alternatively you can report bugs "
                   "via e-mail.\n" RYX_REPORTER_SUPPORT_EMAIL);

const QString kHelpUrl = QStringLiteral(RYX_REPORTER_HELP_URL);

// Flags must match in full and in case, and unknown arguments are passed over. With "-Crashbug
// -FatalError" the result goes from 6 to 5, as the later flag overwrites the earlier one.
int LaunchTypeFromArguments(int argc, const char* const* argv)
{
    struct Flag
    {
        std::string_view text;
        int type;
    };
    static constexpr Flag kFlags[] = {
        {"-Crashbug", kTypeCrash},
        {"-FatalError", kTypeFatalError},
        {"-CocoaExceptionOrAssertion", kTypeExceptionOrAssertion},
    };
    int type = -1;
    for (int i = 0; i < argc; ++i)
    {
        if (argv[i] == nullptr) continue;
        const std::string_view arg(argv[i]);
        for (const Flag& flag : kFlags)
            if (arg == flag.text) type = flag.type;
    }
    return type;
}

// Comparing single UTF-16 units is enough, because none of these characters needs a surrogate
// pair. Empty text gives false.
bool HasLineBreak(const QString& text)
{
    for (const QChar c : text)
    {
        switch (c.unicode())
        {
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool IsValidEmail(const std::optional<QString>& text)
{
    // has_value comes first so that the later tests never dereference an empty optional.
    return text.has_value() && text->contains(QLatin1Char('@')) && !HasLineBreak(*text);
}

// The caller passes the placeholder because version and build number each have their own. The
// result is never empty, so the script gets a readable word in that position.
QString BundleValueOrUnknown(const std::optional<QString>& value, const QString& developmentPlaceholder)
{
    if (!value || value->isEmpty() || *value == developmentPlaceholder) return QStringLiteral("unknown");
    return *value;
}

std::optional<QString> BundleVersion()
{
#ifdef RYX_REPORTER_VERSION
    return QStringLiteral(RYX_REPORTER_VERSION);
#else
    return std::nullopt;
#endif
}

std::optional<QString> BundleBuildNumber()
{
#ifdef RYX_REPORTER_BUILD_NUMBER
    return QStringLiteral(RYX_REPORTER_BUILD_NUMBER);
#else
    return std::nullopt;
#endif
}

QString AttachmentNameRefusal(const QString& attachment)
{
    if (!attachment.contains(QChar(QChar::ReplacementCharacter))) return QString();
    struct stat info;
    // A name may really contain U+FFFD, so the refusal needs the file to be missing as well. lstat
    // looks at the name itself, which lets a symbolic link pass even when its target is gone. A
    // file with the byte 0xFF in its name is looked up under the three bytes of U+FFFD instead, is
    // not found, and is refused.
    if (::lstat(QFile::encodeName(attachment).constData(), &info) == 0) return QString();
    return QStringLiteral("The attachment \"%1\" cannot be sent: its name is not UTF-8 text (the characters shown "
                          "as \uFFFD stand for bytes that are not), so it cannot be handed on under its own name. "
                          "Please rename it, or choose another file or folder.")
        .arg(attachment);
}

QString WithScriptReason(const QString& message, const QByteArray& scriptErrors)
{
    const QByteArray mark = "submit_bug.sh: ";
    const qsizetype at = scriptErrors.lastIndexOf(mark);
    if (at < 0) return message;
    const qsizetype end = scriptErrors.indexOf('\n', at);
    // For "submit_bug.sh: no network\n" the mark is 15 bytes long and the newline is at 25, so 25
    // - 0 - 15 = 10 bytes are taken: "no network". Without a newline the length -1 takes
    // everything to the end.
    const QByteArray reason = scriptErrors.mid(at + mark.size(), end < 0 ? -1 : end - at - mark.size());
    return message + QStringLiteral("\n\nThe report could not be filed: ") + QString::fromUtf8(reason) +
           QStringLiteral(".");
}

// Counts encoded bytes, not characters, as that is what the new process receives. With 8-byte
// pointers "abc" costs 3 + 1 + 8 = 12.
bool ArgumentsFitForLaunch(const QString& program, const QStringList& arguments)
{
    // Each string costs its bytes, its NUL and its pointer in the new process's block.
    const auto cost = [](qsizetype bytes) { return bytes + 1 + qsizetype(sizeof(char*)); };
    qsizetype total = cost(QFile::encodeName(program).size());
    for (const QString& argument : arguments)
    {
        const qsizetype bytes = QFile::encodeName(argument).size();
        if (bytes > kMaxArgumentBytes) return false;
        total += cost(bytes);
    }
    // The script inherits this program's environment, which shares the same space, so a large
    // environment leaves less room for the arguments.
    for (char** env = environ; env && *env; ++env)
        total += cost(qsizetype(std::strlen(*env)));
    const long limit = sysconf(_SC_ARG_MAX);
    // sysconf gives -1 when it has no limit to report; only the per-argument test above applies
    // then.
    return limit <= 0 || total <= limit;
}

// An executable in /opt/demo/bin gives /opt/demo/share/ryxbugreporter/submit_bug.sh. cleanPath
// removes the ".." in the text alone and does not check that the script exists.
QString SubmissionScriptPath()
{
    // applicationDirPath is the folder of /proc/self/exe, with symbolic links resolved.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") +
                           QLatin1String(kProgramName) + QStringLiteral("/submit_bug.sh"));
}

QString DefaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ryx/") +
           QLatin1String(kProgramName) + QStringLiteral(".ini");
}

// A missing file or key gives nullopt, while a key stored with no value gives an empty string.
std::optional<QString> LoadStoredEmail(const QString& settingsPath)
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(kEmailPref));
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

bool StoreEmail(const QString& settingsPath, const QString& email)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    // A failed write then leaves the old file whole instead of a truncated one.
    settings.setAtomicSyncRequired(true);
    settings.setValue(QLatin1String(kEmailPref), email);
    // Forces the write now; otherwise it would happen later and the status below could not tell
    // whether it worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// A variable that is set but empty gives an empty string and not nullopt; finishLaunching discards
// it because it holds no '@'.
std::optional<QString> EnvironmentEmailProvider::UserEmail() const
{
    if (!qEnvironmentVariableIsSet("EMAIL")) return std::nullopt;
    return qEnvironmentVariable("EMAIL");
}

} // namespace bugreport
