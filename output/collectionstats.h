#pragma once

#include <QString>

#include <array>

class CCollectionDB;

// The statistics of the item preview: eight totals over every item of the
// collection (the active filter is not applied) and the length of each row's
// bar.
struct CollectionStats {
    enum Row { Items, Images, Quantity, InCollection, Loaned, Wanted, TotalPrice, Valuation };
    static constexpr int kRows = 8;
    // The longest bar.
    static constexpr double kBarLength = 150.0;
    // Rows of the chart are this far apart.
    static constexpr double kRowSpacing = 90.0;

    std::array<double, kRows> totals{};
    // The first six bars are scaled to the largest of those six (at least 1);
    // the two money rows always have a full bar.
    std::array<double, kRows> bars{};

    // The row's label, untranslated.
    static QString label(int row);
    // The row's value as the chart shows it.
    QString valueText(int row) const;
};

// Looks the fields up by key: "stat" (a Fixed Category), "quantity" (an
// Integer), "images" (an Image List), "price" and "value" (Numbers). A status
// starting with "On loan" or "On order" counts as loaned, "Wanted" as
// wanted, "Sold" or "Missed" as neither; any other, or no status field, as in
// the collection. Loaned and in-collection items add their quantity (1
// without a quantity field); price and valuation add quantity × amount for
// every item.
CollectionStats collectionStats(const CCollectionDB &db);
