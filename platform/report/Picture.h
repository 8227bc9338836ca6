#pragma once
// Vector pictures: the one picture format of the system. A picture is a list of drawing
// commands in the page store's own form, in inches from its top-left corner, with the
// fonts and images it uses. Whatever a subsystem draws with a QPainter on a
// PictureRecorder (floor plans, diagrams, worksheets) becomes a picture, which the report
// canvas replays into a rectangle of a page.

#include "platform/report/PageStore.h"

#include <QPaintDevice>
#include <QSizeF>

#include <memory>

namespace orv::report {

class Picture : public DrawingResources {
public:
    Picture() = default;
    explicit Picture(const QSizeF &sizeInches) : m_size(sizeInches) {}

    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &inches) { m_size = inches; }
    const Drawing &drawing() const { return m_drawing; }
    Drawing &drawing() { return m_drawing; }
    bool isEmpty() const { return m_drawing.isEmpty(); }

private:
    QSizeF m_size;
    Drawing m_drawing;
};

class RecordingPaintEngine;

// A paint device that records what is painted on it as a Picture. Its size is given in
// inches and its resolution in pixels per inch; painter coordinates are pixels of it.
class PictureRecorder : public QPaintDevice {
public:
    explicit PictureRecorder(const QSizeF &sizeInches, int dotsPerInch = kDeviceResolution);
    ~PictureRecorder() override;

    QPaintEngine *paintEngine() const override;
    // What has been painted so far.
    const Picture &picture() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_size;
    int m_dpi;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};

} // namespace orv::report
