#pragma once

#include <QList>
#include <QPaintDevice>
#include <QPainterPath>
#include <QSize>

#include <memory>

// A paint device that keeps what is painted on it as paths instead of
// pixels: every shape drawn with a visible pen or brush comes out as its
// geometry in device coordinates, the painter's transform applied. A stroked
// shape gives the line it follows, not the outline of the pen's trace; a
// filled one gives its edge, every figure closed; a shape both filled and
// stroked is kept once. Text, pictures and points leave nothing; clipping
// is not applied.
class CPathRecordingDevice : public QPaintDevice {
public:
    // The size only answers the painter's questions about the device; paths
    // outside it are kept as they are.
    explicit CPathRecordingDevice(const QSize& size);
    ~CPathRecordingDevice() override;

    QPaintEngine* paintEngine() const override;
    // In painting order. Shapes with a point that is not a finite number are
    // left out.
    const QList<QPainterPath>& GetPaths() const { return m_paths; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class CEngine;

    QSize m_size;
    QList<QPainterPath> m_paths;
    std::unique_ptr<CEngine> m_pEngine;
};
