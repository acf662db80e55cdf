/*
 * Totals a collection's items for a statistics table with bars. collectionStats walks the items
 * once and sorts each by the prefix of its status text into loaned, wanted, gone or in collection.
 * Quantity, price and valuation are weighted by the item's quantity. label and valueText give a
 * row's caption and figure, and out-of-range rows give an empty text.
 */
#include "output/collectionstats.h"

#include "data/collectiondb.h"

#include <algorithm>

namespace {

// Yields -1 when the key is missing or its field has another type, so that field is treated as
// absent.
int fieldOfType(const CCollectionDB &db, const char *key, FieldType type)
{
    const int i = db.findField(QLatin1String(key));
    return i >= 0 && db.fields.at(i).type == type ? i : -1;
}

} // namespace

QString CollectionStats::label(int row)
{
    static const char *const labels[kRows] = {"Items in DB", "Total Images", "Quantity",    "In collection",
                                              "Loaned",      "Wanted",       "Total Price", "Sum. Valuation"};
    return row >= 0 && row < kRows ? QString::fromLatin1(labels[row]) : QString();
}

QString CollectionStats::valueText(int row) const
{
    // Sums show in full (a total price of 1234567.89 is not 1.23457e+06),
    // to 15 significant digits so that a sum's last binary bits stay out
    // of sight (0.1 + 0.2 reads 0.3).
    return row >= 0 && row < kRows ? QString::number(totals[size_t(row)], 'g', 15) : QString();
}

CollectionStats collectionStats(const CCollectionDB &db)
{
    const int status = fieldOfType(db, "stat", FT::FixedCategory);
    const int quantity = fieldOfType(db, "quantity", FT::Integer);
    const int images = db.findField(QStringLiteral("images"));
    const int price = fieldOfType(db, "price", FT::Number);
    const int value = fieldOfType(db, "value", FT::Number);

    static const QString onLoan = QStringLiteral("On loan"), onOrder = QStringLiteral("On order"),
                         wanted = QStringLiteral("Wanted"), sold = QStringLiteral("Sold"),
                         missed = QStringLiteral("Missed");
    CollectionStats s;
    auto &t = s.totals;
    t[CollectionStats::Items] = double(db.items.size());
    for (const ItemPtr &item : db.items) {
        const QList<FieldValue> &v = item->values;
        // Without a quantity field, every item counts once; otherwise its quantity multiplies its
        // price and valuation.
        const double q = quantity >= 0 ? double(v.value(quantity).toInt()) : 1.0;
        bool counted = true;
        if (status >= 0) {
            // A status that is past the item's values or is not text reads as empty, and so counts
            // as in collection.
            const QString *text = status < v.size() ? std::get_if<QString>(&v.at(status).storage()) : nullptr;
            static const QString none;
            const QString &st = text ? *text : none;
            // Matching by prefix lets a status such as "On loan" followed by more text count as
            // loaned; items on loan or order add quantity but are not in collection.
            if (st.startsWith(onLoan) || st.startsWith(onOrder)) {
                t[CollectionStats::Loaned] += 1;
                t[CollectionStats::Quantity] += q;
                counted = false;
            } else if (st.startsWith(wanted)) {
                t[CollectionStats::Wanted] += 1;
                counted = false;
            } else if (st.startsWith(sold) || st.startsWith(missed)) {
                counted = false;
            }
        }
        if (counted) {
            t[CollectionStats::InCollection] += 1;
            t[CollectionStats::Quantity] += q;
        }
        if (price >= 0)
            t[CollectionStats::TotalPrice] += q * v.value(price).toDouble();
        if (value >= 0)
            t[CollectionStats::Valuation] += q * v.value(value).toDouble();
        if (images >= 0 && images < v.size())
            if (const auto *list = std::get_if<QList<qint32>>(&v.at(images).storage()))
                t[CollectionStats::Images] += double(list->size());
    }
    // The first six rows share one scale set by the largest of them, starting at 1 so an empty
    // collection does not divide by zero; with 10 items and 4 loaned, the loaned bar is 0.4 of
    // kBarLength.
    double most = 1.0;
    for (int r = 0; r < 6; ++r)
        most = std::max(most, t[size_t(r)]);
    for (int r = 0; r < 6; ++r)
        s.bars[size_t(r)] = CollectionStats::kBarLength * t[size_t(r)] / most;
    // The two sums are always drawn at full length.
    s.bars[CollectionStats::TotalPrice] = s.bars[CollectionStats::Valuation] = CollectionStats::kBarLength;
    return s;
}
