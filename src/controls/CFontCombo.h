#pragma once
// A combo box of the installed font families. Families that exist only as
// bitmap fonts are left out; outline families carry image 1 of bitmap 175.

#include <QComboBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tq {

// One family the font source offers.
struct FontFamily {
    QString name;
    bool outline = false;  // scalable outlines (TrueType, OpenType, Type 1)
};

class CFontCombo : public QComboBox {
public:
    // What an entry's item data says of its family.
    enum class FontKind : std::uint8_t { kOther = 0, kOutline = 1, kDevice = 2 };
    using FontSource = std::function<std::vector<FontFamily>()>;

    explicit CFontCombo(QWidget* parent = nullptr);

    // Empties the list and fills it from the font source; the families of
    // Qt's font database until SetFontSource.
    void Fill();
    bool IsFilled() const { return filled_; }
    void SetFontSource(FontSource source) { source_ = std::move(source); }
    // Names drawn in their own font, at 9 points.
    void SetOwnFont(bool ownFont);
    // The entry's kind; kOther for an index outside the list.
    FontKind KindAt(int index) const;
    // The first entry whose name equals `name` ignoring case, else the first
    // that begins with it; -1 when none does.
    int FindFamily(const QString& name) const;

    static std::vector<FontFamily> InstalledFamilies();

private:
    FontSource source_;
    bool filled_ = false;
    bool ownFont_ = false;
};

}  // namespace tq
