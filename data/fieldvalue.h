#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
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
inline bool isValid(FieldType t) { return t >= 0 && t <= 13; }
}

// Date word: year << 16 | month << 8 | day.
inline qint32 makeDateWord(int y, int m, int d) { return (y << 16) | ((m & 0xFF) << 8) | (d & 0xFF); }
constexpr qint32 kDefaultDateWord = 0x07D00101; // 2000-01-01

// The thumbnail of an "Icon" value: the picture it was made from, the key of its
// cache file and the decoded icon (the icon is never stored in the collection file).
struct IconValue {
    qint32 imageNo = 0;
    qint64 cacheKey = 0;
    QImage icon;
};

// One value of an item. Which alternative it holds follows the type of the field
// at the same position:
//   Number -> double; Integer, Date, Rating, 5, 12 -> qint32;
//   String, Text, Category, Fixed Category -> QString;
//   Image List, Category Set -> QList<qint32>; Icon -> IconValue; Text List -> QStringList.
class FieldValue
{
public:
    using Storage = std::variant<std::monostate, double, qint32, QString, QList<qint32>, IconValue, QStringList>;

    FieldValue() = default;
    // A fresh value of the given type; an unknown type gives an empty holder.
    static FieldValue fresh(FieldType type);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool holdsDouble() const { return std::holds_alternative<double>(m_v); }
    bool holdsInt() const { return std::holds_alternative<qint32>(m_v); }
    bool holdsText() const { return std::holds_alternative<QString>(m_v); }
    bool holdsIntList() const { return std::holds_alternative<QList<qint32>>(m_v); }
    bool holdsIcon() const { return std::holds_alternative<IconValue>(m_v); }
    bool holdsTextList() const { return std::holds_alternative<QStringList>(m_v); }

    // Readers return a neutral value when the holder has another alternative.
    double toDouble() const { auto p = std::get_if<double>(&m_v); return p ? *p : 0.0; }
    qint32 toInt() const { auto p = std::get_if<qint32>(&m_v); return p ? *p : 0; }
    QString text() const { auto p = std::get_if<QString>(&m_v); return p ? *p : QString(); }
    QList<qint32> intList() const { auto p = std::get_if<QList<qint32>>(&m_v); return p ? *p : QList<qint32>(); }
    IconValue icon() const { auto p = std::get_if<IconValue>(&m_v); return p ? *p : IconValue(); }
    QStringList textList() const { auto p = std::get_if<QStringList>(&m_v); return p ? *p : QStringList(); }

    // Direct access for writers that already know the alternative; null when it differs.
    QString *textPtr() { return std::get_if<QString>(&m_v); }
    QList<qint32> *intListPtr() { return std::get_if<QList<qint32>>(&m_v); }
    IconValue *iconPtr() { return std::get_if<IconValue>(&m_v); }
    QStringList *textListPtr() { return std::get_if<QStringList>(&m_v); }

    // Setters keep the holder's alternative: a value of another kind is ignored.
    void setDouble(double d) { if (holdsDouble()) m_v = d; }
    void setInt(qint32 i) { if (holdsInt()) m_v = i; }
    void setText(const QString &s) { if (holdsText()) m_v = s; }
    void setIntList(const QList<qint32> &l) { if (holdsIntList()) m_v = l; }
    void setIcon(const IconValue &i) { if (holdsIcon()) m_v = i; }
    void setTextList(const QStringList &l) { if (holdsTextList()) m_v = l; }

    const Storage &storage() const { return m_v; }

private:
    explicit FieldValue(Storage v) : m_v(std::move(v)) {}
    Storage m_v;
};
