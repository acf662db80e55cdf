#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

// Field type codes of a collection's structure. Codes 5 and 12 exist without a
// display name; no default structure uses them, but files may hold them.
using FieldType = qint32;
namespace FT {
enum : qint32 {
    Number = 0,
    Integer = 1,
    Date = 2,
    String = 3,
    Text = 4,
    SingleImage = 5,
    ImageList = 6,
    Category = 7,
    FixedCategory = 8,
    CategorySet = 9,
    Rating = 10,
    Icon = 11,
    Code12 = 12,
    TextList = 13,
};
inline bool isValid(FieldType t)
{
    return t >= 0 && t <= 13;
}
} // namespace FT

// Date word: year << 16 | month << 8 | day.
inline qint32 makeDateWord(int y, int m, int d)
{
    return (y << 16) | ((m & 0xFF) << 8) | (d & 0xFF);
}
constexpr qint32 kDefaultDateWord = 0x07D00101; // 2000-01-01

// The thumbnail of an "Icon" value: the picture it was made from, the key of its
// cache file and the decoded icon (the icon is never stored in the collection file).
struct IconValue {
    qint32 imageNo = 0;
    qint64 cacheKey = 0;
    QImage icon;
};

// An IconValue held apart from the value slot, so that every slot stays as
// small as a text (a decoded picture's handle is larger). A box without a
// value of its own holds the empty icon value (no picture, no key, no icon),
// which takes no memory of its own until it is written to. Copies are deep,
// as the value's own would be.
class IconBox
{
public:
    IconBox() = default;
    explicit IconBox(IconValue v)
    {
        if (v.imageNo != 0 || v.cacheKey != 0 || !v.icon.isNull())
            m_p = std::make_unique<IconValue>(std::move(v));
    }
    IconBox(const IconBox &o) : m_p(o.m_p ? std::make_unique<IconValue>(*o.m_p) : nullptr) {}
    IconBox(IconBox &&) noexcept = default;
    IconBox &operator=(const IconBox &o)
    {
        if (this != &o)
            m_p = o.m_p ? std::make_unique<IconValue>(*o.m_p) : nullptr;
        return *this;
    }
    IconBox &operator=(IconBox &&) noexcept = default;
    const IconValue *get() const { return m_p ? m_p.get() : &empty(); }
    IconValue *edit()
    {
        if (!m_p)
            m_p = std::make_unique<IconValue>();
        return m_p.get();
    }

private:
    static const IconValue &empty();
    std::unique_ptr<IconValue> m_p;
};

// One value of an item. Which alternative it holds follows the type of the field
// at the same position:
//   Number -> double; Integer, Date, Rating, 5, 12 -> qint32;
//   String, Text, Category, Fixed Category -> QString;
//   Image List, Category Set -> QList<qint32>; Icon -> IconValue (in an IconBox);
//   Text List -> QStringList.
class FieldValue
{
public:
    using Storage = std::variant<std::monostate, double, qint32, QString, QList<qint32>, IconBox, QStringList>;

    FieldValue() = default;
    // A fresh value of the given type; an unknown type gives an empty holder.
    static FieldValue fresh(FieldType type);
    // A value holding the given alternative (for readers that build each value
    // by its type).
    static FieldValue ofDouble(double d) { return FieldValue(Storage(std::in_place_type<double>, d)); }
    static FieldValue ofInt(qint32 i) { return FieldValue(Storage(std::in_place_type<qint32>, i)); }
    static FieldValue ofText(QString s) { return FieldValue(Storage(std::in_place_type<QString>, std::move(s))); }
    static FieldValue ofIntList(QList<qint32> l)
    {
        return FieldValue(Storage(std::in_place_type<QList<qint32>>, std::move(l)));
    }
    static FieldValue ofIcon(IconValue i) { return FieldValue(Storage(std::in_place_type<IconBox>, std::move(i))); }
    static FieldValue ofTextList(QStringList l)
    {
        return FieldValue(Storage(std::in_place_type<QStringList>, std::move(l)));
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool holdsDouble() const { return std::holds_alternative<double>(m_v); }
    bool holdsInt() const { return std::holds_alternative<qint32>(m_v); }
    bool holdsText() const { return std::holds_alternative<QString>(m_v); }
    bool holdsIntList() const { return std::holds_alternative<QList<qint32>>(m_v); }
    bool holdsIcon() const { return std::holds_alternative<IconBox>(m_v); }
    bool holdsTextList() const { return std::holds_alternative<QStringList>(m_v); }

    // Readers return a neutral value when the holder has another alternative.
    double toDouble() const
    {
        auto p = std::get_if<double>(&m_v);
        return p ? *p : 0.0;
    }
    qint32 toInt() const
    {
        auto p = std::get_if<qint32>(&m_v);
        return p ? *p : 0;
    }
    QString text() const
    {
        auto p = std::get_if<QString>(&m_v);
        return p ? *p : QString();
    }
    QList<qint32> intList() const
    {
        auto p = std::get_if<QList<qint32>>(&m_v);
        return p ? *p : QList<qint32>();
    }
    IconValue icon() const
    {
        const IconValue *p = iconPtr();
        return p ? *p : IconValue();
    }
    QStringList textList() const
    {
        auto p = std::get_if<QStringList>(&m_v);
        return p ? *p : QStringList();
    }

    // Direct access for writers that already know the alternative; null when it differs.
    // (Readers use the const iconPtr(): the writable one gives the icon memory of its own.)
    QString *textPtr() { return std::get_if<QString>(&m_v); }
    QList<qint32> *intListPtr() { return std::get_if<QList<qint32>>(&m_v); }
    IconValue *iconPtr()
    {
        auto p = std::get_if<IconBox>(&m_v);
        return p ? p->edit() : nullptr;
    }
    const IconValue *iconPtr() const
    {
        auto p = std::get_if<IconBox>(&m_v);
        return p ? p->get() : nullptr;
    }
    QStringList *textListPtr() { return std::get_if<QStringList>(&m_v); }

    // Setters keep the holder's alternative: a value of another kind is ignored.
    void setDouble(double d)
    {
        if (holdsDouble())
            m_v = d;
    }
    void setInt(qint32 i)
    {
        if (holdsInt())
            m_v = i;
    }
    void setText(const QString &s)
    {
        if (holdsText())
            m_v = s;
    }
    void setIntList(const QList<qint32> &l)
    {
        if (holdsIntList())
            m_v = l;
    }
    void setIcon(const IconValue &i)
    {
        if (holdsIcon())
            m_v = IconBox(i);
    }
    void setTextList(const QStringList &l)
    {
        if (holdsTextList())
            m_v = l;
    }

    const Storage &storage() const { return m_v; }

private:
    explicit FieldValue(Storage v) : m_v(std::move(v)) {}
    Storage m_v;
};

// A value slot is as small as its largest alternative that is held inline.
static_assert(sizeof(FieldValue) <= 32);
