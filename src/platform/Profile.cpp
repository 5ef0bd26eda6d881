/*
 * Keeps options in an INI file through QSettings, translating between the callers' free-form names
 * and the key syntax Qt expects. Reads and writes build a combined "section/key" name, with the
 * key part escaped, and run under the profile's own mutex because the QSettings object is shared
 * by its callers. Changes stay in memory until a sync, which Flush and the destructor request. A
 * separate process-wide slot, with its own mutex, holds the profile that Application hands out.
 */
#include "platform/Profile.h"

#include <QSettings>
#include <QString>
#include <limits>

#include "platform/SystemFolders.h"

namespace tq {
namespace {

// QSettings reads '/' and '\' in a key as group separators and drops an empty
// key into the general section, while the callers' keys may be any text
// (catalogue forms are keyed by a symbol's name). Keys are therefore escaped:
// '%' '/' '\' as %25 %2F %5C, and the empty key as "%E", which no other key
// escapes to.
QString EscapeKey(std::u16string_view key) {
    // A key that really reads "%E" cannot clash with this marker: its percent sign is escaped, so
    // it is stored as "%25E".
    if (key.empty())
        return QStringLiteral("%E");
    QString out;
    out.reserve(static_cast<qsizetype>(key.size()));
    for (char16_t c : key) {
        switch (c) {
            case u'%':
                out += QStringLiteral("%25");
                break;
            case u'/':
                out += QStringLiteral("%2F");
                break;
            case u'\\':
                out += QStringLiteral("%5C");
                break;
            default:
                out += QChar(c);
        }
    }
    return out;
}

std::u16string UnescapeKey(const QString& escaped) {
    if (escaped == QStringLiteral("%E"))
        return {};
    std::u16string out;
    const std::u16string text = escaped.toStdU16String();
    for (size_t i = 0; i < text.size(); ++i) {
        // A code needs two characters after the percent sign; whatever is not one of the three
        // codes is copied through unchanged. In "a%2Fb" the match at i = 1 emits '/', i moves to
        // 3, and the loop's own step goes on to 'b' at 4.
        if (text[i] == u'%' && i + 2 < text.size()) {
            const std::u16string code = text.substr(i + 1, 2);
            if (code == u"25" || code == u"2F" || code == u"5C") {
                out += code == u"25" ? u'%' : code == u"2F" ? u'/' : u'\\';
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString Section(std::u16string_view section) {
    return QString::fromStdU16String(std::u16string(section));
}

QString Key(std::u16string_view section, std::u16string_view key) {
    // The slash added here parts section from key whatever the key holds, since EscapeKey leaves
    // no slash in it.
    return Section(section) + u'/' + EscapeKey(key);
}

struct ApplicationSlot {
    std::mutex mutex;
    std::shared_ptr<Profile> profile;
};

ApplicationSlot& Slot() {
    static ApplicationSlot slot;
    return slot;
}

}  // namespace

void Profile::SelectApplicationProfile(const std::filesystem::path& file) {
    // The file is opened before the slot is locked, so callers of Application do not wait for it.
    // Those already holding the former profile keep it alive through their shared pointer.
    auto profile = std::make_shared<Profile>(file);
    std::lock_guard lock(Slot().mutex);
    Slot().profile = std::move(profile);
}

std::shared_ptr<Profile> Profile::Application() {
    std::lock_guard lock(Slot().mutex);
    // Made under the lock, so two threads asking first at the same time get the same profile.
    if (!Slot().profile)
        Slot().profile = std::make_shared<Profile>(DefaultFile());
    return Slot().profile;
}

struct Profile::Store : QSettings {
    using QSettings::QSettings;
};

namespace {

// The profile's file, once one too large to read has been set aside.
const std::filesystem::path& SetAsideIfTooLarge(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file sets ec and skips the rename, so a first run simply begins with an empty
    // store.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > Profile::kLargestFile)
        std::filesystem::rename(file, file.string() + Profile::kSetAsideSuffix, ec);
    return file;
}

}  // namespace

// The size check runs while the Store's argument is built, so the rename is tried before QSettings
// opens that path.
Profile::Profile(const std::filesystem::path& file)
    : file_(file),
      settings_(std::make_unique<Store>(QString::fromStdString(SetAsideIfTooLarge(file).string()),
                                        QSettings::IniFormat)) {}

Profile::~Profile() {
    std::lock_guard lock(mutex_);
    settings_->sync();
}

std::int32_t Profile::GetInt(std::u16string_view section, std::u16string_view key,
                             std::int32_t fallback) const {
    std::lock_guard lock(mutex_);
    QVariant value = settings_->value(Key(section, key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // Going through text treats a number read from the file and one set during this run alike.
    qlonglong number = value.toString().trimmed().toLongLong(&ok);
    // Accepts -2147483648 to 4294967295. The upper half wraps in the casts below: 4294967295 comes
    // back as -1, while 4294967296 gives the fallback.
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
        return fallback;
    // A DWORD written as unsigned reads back as the same 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

void Profile::WriteInt(std::u16string_view section, std::u16string_view key, std::int32_t value) {
    std::lock_guard lock(mutex_);
    settings_->setValue(Key(section, key), value);
}

std::u16string Profile::GetString(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view fallback) const {
    std::lock_guard lock(mutex_);
    QVariant value = settings_->value(Key(section, key));
    if (!value.isValid())
        return std::u16string(fallback);
    // An INI value with an unquoted comma reads as a list; join it back.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',').toStdU16String();
    return value.toString().toStdU16String();
}

void Profile::WriteString(std::u16string_view section, std::u16string_view key,
                          std::u16string_view value) {
    std::lock_guard lock(mutex_);
    settings_->setValue(Key(section, key), QString::fromStdU16String(std::u16string(value)));
}

bool Profile::HasKey(std::u16string_view section, std::u16string_view key) const {
    std::lock_guard lock(mutex_);
    return settings_->contains(Key(section, key));
}

std::vector<std::u16string> Profile::Keys(std::u16string_view section) const {
    std::lock_guard lock(mutex_);
    // The group is state of the shared QSettings object: left open, it would prefix the names of
    // later calls. Both calls therefore stay paired and under the lock.
    settings_->beginGroup(Section(section));
    // Lists the section's direct entries, still in escaped form, hence UnescapeKey below.
    QStringList keys = settings_->childKeys();
    settings_->endGroup();
    std::vector<std::u16string> result;
    result.reserve(keys.size());
    for (const QString& k : keys)
        result.push_back(UnescapeKey(k));
    return result;
}

void Profile::DeleteKey(std::u16string_view section, std::u16string_view key) {
    std::lock_guard lock(mutex_);
    settings_->remove(Key(section, key));
}

void Profile::DeleteSection(std::u16string_view section) {
    std::lock_guard lock(mutex_);
    // Removing a group name takes everything below it along.
    settings_->remove(Section(section));
}

bool Profile::Flush() {
    std::lock_guard lock(mutex_);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

std::filesystem::path Profile::DefaultFile() {
    // Without a config folder the working directory serves as the base.
    const std::filesystem::path base = UserConfigFolder().value_or(std::filesystem::current_path());
    return base / "Tarquil" / "Tarquil.ini";
}

}  // namespace tq
