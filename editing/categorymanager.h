#pragma once

#include <QList>
#include <functional>
#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QListWidget;
class QPushButton;

// The editor of a Category Set value: a checkable list of the field's choices
// with "All" and "None", and a button that opens the Category Manager on the field.
class CCategoryManager : public QWidget
{
    Q_OBJECT
public:
    explicit CCategoryManager(CAppSettings *settings, QWidget *parent = nullptr);

    // Shows the choices of the field, checking the chosen indexes.
    void load(CCollectionDB *db, int field, const QList<qint32> &chosen);
    // The indexes of the checked choices, in list order.
    QList<qint32> chosen() const;

    QListWidget *list = nullptr;
    QPushButton *allButton = nullptr;
    QPushButton *noneButton = nullptr;
    QPushButton *manageButton = nullptr;

    // Runs the Category Manager on the field; unset, the dialog runs directly.
    // The window sets it so that the change becomes a step of its undo stack.
    std::function<void(int field)> manageCategories;

public slots:
    void OnAddCat();
    void OnDeleteCat();
    void OnSelAll();
    void OnSelNone();

private:
    void setAll(Qt::CheckState state);

    CAppSettings *m_settings;
    CCollectionDB *m_db = nullptr;
    int m_field = -1;
};
