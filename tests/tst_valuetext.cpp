// The field-type table and the text forms of a value: one table over every
// field type and every form (grid cell, filter text, JSON of bth dump).
#include "testenv.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/valuetext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// Lets FieldValue serve as a QTest data column type in forms_data.
Q_DECLARE_METATYPE(FieldValue)

namespace {

// Passed both to cellText and as the field's choices. Category set values index into it: {2, 0, 7}
// names Blue and Red, and index 7, past the end, yields nothing.
const QStringList kChoices{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};

FieldValue numberValue(double d)
{
    // Each helper starts from the fresh value of its type before setting the content, so the value
    // is built the same way a new item's would be.
    FieldValue v = FieldValue::fresh(FT::Number);
    v.setDouble(d);
    return v;
}

// Used for every type whose content is a single integer: Integer, Date, SingleImage and Rating.
FieldValue intValue(FieldType type, qint32 x)
{
    FieldValue v = FieldValue::fresh(type);
    v.setInt(x);
    return v;
}

FieldValue textValue(FieldType type, const QString &s)
{
    FieldValue v = FieldValue::fresh(type);
    v.setText(s);
    return v;
}

FieldValue intListValue(FieldType type, const QList<qint32> &l)
{
    FieldValue v = FieldValue::fresh(type);
    v.setIntList(l);
    return v;
}

FieldValue textListValue(const QStringList &l)
{
    FieldValue v = FieldValue::fresh(FT::TextList);
    v.setTextList(l);
    return v;
}

FieldValue iconValue()
{
    FieldValue v = FieldValue::fresh(FT::Icon);
    // Image number 7, cache key 9 and a 4x3 image; the icon row expects them in JSON as a number,
    // a string and "4x3".
    v.setIcon({7, 9, QImage(4, 3, QImage::Format_RGB32)});
    return v;
}

// Which alternative a value holds, as a kind.
ValueKind heldKind(const FieldValue &v)
{
    // A value holding none of these alternatives reports None, which the unknown type 99 and code
    // -1 rows rely on.
    if (v.holdsDouble())
        return ValueKind::Double;
    if (v.holdsInt())
        return ValueKind::Int;
    if (v.holdsText())
        return ValueKind::Text;
    if (v.holdsIntList())
        return ValueKind::IntList;
    if (v.holdsIcon())
        return ValueKind::Icon;
    if (v.holdsTextList())
        return ValueKind::TextList;
    return ValueKind::None;
}

} // namespace

class TestValueText : public QObject
{
    Q_OBJECT
private slots:
    void forms_data();
    void forms();
    void tableFollowsFreshValues_data();
    void tableFollowsFreshValues();
    void picturesAndEditors();

private:
    // Held for the whole test object, so it is in place before any slot runs.
    TestHome m_home;
};

void TestValueText::forms_data()
{
    // Each row lists the expected grid cell, filter text and JSON for one type and value.
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QJsonValue>("json");

    const QString star(QChar(0x2605));
    // Numbers read as typed, never rounded to a few digits.
    QTest::newRow("number") << FieldType(FT::Number) << numberValue(1234.5678) << "1234.5678"
                            << "1234.5678" << QJsonValue(1234.5678);
    QTest::newRow("price") << FieldType(FT::Number) << numberValue(12345.67) << "12345.67"
                           << "12345.67" << QJsonValue(12345.67);
    QTest::newRow("price below a round number") << FieldType(FT::Number) << numberValue(99999.99) << "99999.99"
                                                << "99999.99" << QJsonValue(99999.99);
    QTest::newRow("many digits") << FieldType(FT::Number) << numberValue(0.123456789) << "0.123456789"
                                 << "0.123456789" << QJsonValue(0.123456789);
    QTest::newRow("large") << FieldType(FT::Number) << numberValue(123456789012.5) << "123456789012.5"
                           << "123456789012.5" << QJsonValue(123456789012.5);
    // A very small number uses exponent form; the tiny row expects 1e-07, not a long run of zeros.
    QTest::newRow("tiny") << FieldType(FT::Number) << numberValue(1e-7) << "1e-07"
                          << "1e-07" << QJsonValue(1e-7);
    // JSON has no infinity, so a value that is not finite becomes the string "inf".
    QTest::newRow("number not finite") << FieldType(FT::Number) << numberValue(qInf()) << "inf"
                                       << "inf" << QJsonValue(QStringLiteral("inf"));
    QTest::newRow("integer") << FieldType(FT::Integer) << intValue(FT::Integer, -42) << "-42"
                             << "-42" << QJsonValue(-42);
    // The cell shows day.month.year with leading zeros; the filter text is year.month.day without
    // padding; JSON keeps the packed date word.
    QTest::newRow("date") << FieldType(FT::Date) << intValue(FT::Date, makeDateWord(2024, 3, 7)) << "07.03.2024"
                          << "2024.3.7" << QJsonValue(makeDateWord(2024, 3, 7));
    QTest::newRow("string") << FieldType(FT::String) << textValue(FT::String, "Emma") << "Emma"
                            << "Emma" << QJsonValue("Emma");
    QTest::newRow("text") << FieldType(FT::Text) << textValue(FT::Text, " two\nlines ") << " two\nlines "
                          << " two\nlines " << QJsonValue(" two\nlines ");
    // Picture types show nothing in the cell or filter text; only JSON carries the image numbers.
    QTest::newRow("code 5") << FieldType(FT::SingleImage) << intValue(FT::SingleImage, 5) << ""
                            << "" << QJsonValue(5);
    QTest::newRow("image list") << FieldType(FT::ImageList) << intListValue(FT::ImageList, {3, 4}) << ""
                                << "" << QJsonValue(QJsonArray{3, 4});
    QTest::newRow("category") << FieldType(FT::Category) << textValue(FT::Category, "Penguin") << "Penguin"
                              << "Penguin" << QJsonValue("Penguin");
    QTest::newRow("fixed category") << FieldType(FT::FixedCategory) << textValue(FT::FixedCategory, "On loan")
                                    << "On loan"
                                    << "On loan" << QJsonValue("On loan");
    // The cell joins the names with "; " and drops the trailing space; the filter text ends every
    // name with "; ".
    QTest::newRow("category set") << FieldType(FT::CategorySet) << intListValue(FT::CategorySet, {2, 0, 7})
                                  << "Blue; Red;"
                                  << "Blue; Red; " << QJsonValue(QJsonArray{2, 0, 7});
    QTest::newRow("category set empty") << FieldType(FT::CategorySet) << intListValue(FT::CategorySet, {}) << ""
                                        << "" << QJsonValue(QJsonArray{});
    // Only the cell shows stars, at most kMaxRatingStars of them, so 150 is drawn as the cap.
    // Filter text and JSON keep the raw number, and 0 gives an empty cell but "0" elsewhere.
    QTest::newRow("rating") << FieldType(FT::Rating) << intValue(FT::Rating, 3) << QString(3, QChar(0x2605)) << "3"
                            << QJsonValue(3);
    QTest::newRow("rating none") << FieldType(FT::Rating) << intValue(FT::Rating, 0) << ""
                                 << "0" << QJsonValue(0);
    QTest::newRow("rating capped") << FieldType(FT::Rating) << intValue(FT::Rating, 150)
                                   << QString(kMaxRatingStars, QChar(0x2605)) << "150" << QJsonValue(150);
    QTest::newRow("icon") << FieldType(FT::Icon) << iconValue() << ""
                          << "" << QJsonValue(QJsonObject{{"imageNo", 7}, {"cacheKey", "9"}, {"icon", "4x3"}});
    // A fresh Code12 value serializes as -1.
    QTest::newRow("code 12") << FieldType(FT::Code12) << FieldValue::fresh(FT::Code12) << ""
                             << "" << QJsonValue(-1);
    // The cell trims each item before joining; the filter text keeps the spaces as stored and ends
    // each item with "; ".
    QTest::newRow("text list") << FieldType(FT::TextList) << textListValue({"Austen, Jane", " Bront\u00eb "})
                               << "Austen, Jane; Bront\u00eb"
                               << "Austen, Jane;  Bront\u00eb ; "
                               << QJsonValue(QJsonArray{"Austen, Jane", " Bront\u00eb "});
    // An unknown type gives empty texts and a null JSON value.
    QTest::newRow("unknown type") << FieldType(99) << FieldValue::fresh(99) << ""
                                  << "" << QJsonValue();
}

void TestValueText::forms()
{
    QFETCH(FieldType, type);
    QFETCH(FieldValue, value);
    QFETCH(QString, cell);
    QFETCH(QString, filter);
    QFETCH(QJsonValue, json);

    QCOMPARE(cellText(type, kChoices, value), cell);
    QCOMPARE(valueJson(type, value), json);

    // The filter text reads the value from an item of a collection whose one field has the type.
    CCollectionDB db(nullptr);
    FieldDef f;
    f.key = QStringLiteral("f");
    f.type = type;
    f.choices = kChoices;
    db.fields = {f};
    ItemRec item;
    // initItem sizes values to the field list, so index 0 exists before the row's value is stored
    // there.
    db.initItem(&item);
    item.values[0] = value;
    QCOMPARE(fieldFilterText(db, &item, 0), filter);
    // A null item and an index past the single field both give an empty string.
    QCOMPARE(fieldFilterText(db, nullptr, 0), QString());
    QCOMPARE(fieldFilterText(db, &item, 1), QString());
}

void TestValueText::tableFollowsFreshValues_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("name");
    // Runs from -1 to 14, so codes on each side of the valid range are covered too. Each row's
    // expected name is CCollectionDB::typeName for that code.
    for (FieldType t = -1; t <= 14; ++t)
        QTest::addRow("code %d", t) << t << CCollectionDB::typeName(t);
}

// The table's kind is the alternative a fresh value holds, and its name the one
// the structure editor shows.
void TestValueText::tableFollowsFreshValues()
{
    QFETCH(FieldType, type);
    QFETCH(QString, name);
    QCOMPARE(fieldTypeInfo(type).kind, heldKind(FieldValue::fresh(type)));
    QCOMPARE(fieldTypeName(type), name);
    // Invalid codes skip the check that the entry records its own type.
    if (FT::isValid(type))
        QCOMPARE(fieldTypeInfo(type).type, type);
}

void TestValueText::picturesAndEditors()
{
    QList<FieldType> pictures;
    // Scans the codes 0 to 13 and expects exactly three picture-holding types, in code order.
    for (FieldType t = 0; t <= 13; ++t)
        if (fieldTypeInfo(t).holdsPictures)
            pictures << t;
    QCOMPARE(pictures, (QList<FieldType>{FT::SingleImage, FT::ImageList, FT::Icon}));
    // ImageList takes up to 16 pictures and Icon just one. Code12 and the unknown code 99 get no
    // editor.
    QCOMPARE(fieldTypeInfo(FT::ImageList).maxImages, 16);
    QCOMPARE(fieldTypeInfo(FT::Icon).maxImages, 1);
    QCOMPARE(fieldTypeInfo(FT::Code12).editor, EditorKind::None);
    QCOMPARE(fieldTypeInfo(FT::CategorySet).editor, EditorKind::CategorySet);
    QCOMPARE(fieldTypeInfo(99).editor, EditorKind::None);
}

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"
