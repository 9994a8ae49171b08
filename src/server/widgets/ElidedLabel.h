#pragma once

#include <QWidget>

// One line of text that never runs past its edge: what does not fit is cut
// out of the middle (a server path keeps its start and its file name) and
// the whole text goes into the tooltip. The label asks for little width, so
// a long text never widens its window.
class CElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit CElidedLabel(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    const QString& Text() const { return m_strText; }
    // The text as it is drawn at the label's present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void UpdateToolTip();

    QString m_strText;
};
