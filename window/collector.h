#pragma once

#include <QPoint>
#include <QWidget>

class CAppSettings;
class CCollectionDB;
class CStorage;
class QLabel;
class QPushButton;
class QTimer;

// The collection window: the program's one working window, drawn inside the
// frameless main frame. It draws its own frame and title, has its own close,
// minimise and maximise buttons, is dragged by its background and resized
// from the grip in its bottom-right corner.
class CCollector : public QWidget
{
    Q_OBJECT
public:
    explicit CCollector(QWidget *parent = nullptr);
    ~CCollector() override;

    CAppSettings *settings() const { return m_settings; }
    CCollectionDB *collection() const { return m_db; }
    CStorage *storage() const { return m_storage; }

    // The logo area in global coordinates, where the start-up logo settles.
    QRect logoArea() const;

    static constexpr int kGripSize = 15;

    QPushButton *exitButton = nullptr;
    QPushButton *maxButton = nullptr;
    QPushButton *minButton = nullptr;
    QLabel *appIcon = nullptr;
    QLabel *titleLabel = nullptr;

public slots:
    void OnExit();
    void OnMaximize();
    void OnHide();
    void OnLUTimer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString tr(const QString &text) const;
    bool inGrip(const QPoint &pos) const;
    void placeButtons();
    void startUp();

    CAppSettings *m_settings = nullptr;
    CStorage *m_storage = nullptr;
    CCollectionDB *m_db = nullptr;
    bool m_moving = false;
    bool m_resizing = false;
    QPoint m_pressPos;
    int m_fadeCounter = 0;
    QTimer *m_fadeTimer = nullptr;
};
