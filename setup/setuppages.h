#pragma once

#include "ui/dialogframe.h"

class CAppSettings;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The pages the new-collection wizard and the structure editor share: step 1
// with the collection's name, its picture list and "Custom Icon", step 2 with
// the field table, and the row "Back", "Next", the finishing button (the
// frame's "Ok") and "Cancel". Each dialog adds its own rows to step 1.
class CSetupPages : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    QStackedWidget *pages = nullptr;
    QLineEdit *nameEdit = nullptr;
    QListWidget *iconList = nullptr;
    QPushButton *customIconButton = nullptr;
    QTableWidget *structTable = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *nextButton = nullptr;

public slots:
    // Adds a picture file the user chooses to the picture list and chooses it.
    void OnCustomIcon();

protected:
    // title and finishText come translated.
    CSetupPages(CAppSettings *settings, const QString &title, const QString &finishText, QWidget *parent);

    // A caption of step 1.
    QLabel *stepLabel(const QString &text);
    // The next free row of step 1's grid (taken by the call).
    int takeStepRow() { return m_stepRows++; }
    // Adds a row to step 1: the caption, then the widget over the remaining columns.
    void addStepRow(const QString &caption, QWidget *field);
    // Adds the picture list under the rows added so far, with its buttons
    // (customIconButton first, then extra) under it.
    void addIconRows(QHBoxLayout *extra);

    QWidget *step1 = nullptr;
    QGridLayout *step1Grid = nullptr;

private:
    int m_stepRows = 0;
};
