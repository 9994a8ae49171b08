#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// A text box with a small "..." button at its right end. The container reads
// and writes like a line edit; the button calls OnBrowse, which subclasses
// fill in. Enabling or disabling the container reaches both parts.
class CQvBrowseEdit : public QWidget {
    Q_OBJECT
public:
    explicit CQvBrowseEdit(QWidget* pParent = nullptr);

    QString text() const;
    void setText(const QString& strText);

    QLineEdit* Edit() const { return m_pEdit; }
    QPushButton* Button() const { return m_pButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void OnBrowse();
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void OnButtonClicked();
    void PlaceParts();

    QLineEdit* m_pEdit;
    QPushButton* m_pButton;
};
