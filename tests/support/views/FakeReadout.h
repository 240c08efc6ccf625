#pragma once
// A read-out as a test sees it: its text and colour.

#include "drive/Readout.h"

#include <QObject>

class CFakeReadout : public QObject, public IReadout {
public:
    // The colour a read-out has until one is set.
    static constexpr COLORREF kDefaultColor = 0xFFFFFF;

    QString GetText() const override { return m_text; }
    void SetText(const QString& text) override { m_text = text; }
    void SetTextColor(COLORREF color) override { m_color = color; }
    void ResetTextColor() override { m_color = kDefaultColor; }
    QObject* ViewObject() override { return this; }

    QString text() const { return m_text; }
    COLORREF GetTextColor() const { return m_color; }

private:
    QString m_text;
    COLORREF m_color = kDefaultColor;
};
