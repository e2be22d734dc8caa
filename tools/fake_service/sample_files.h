#pragma once
#include <QByteArray>
#include <QString>

namespace orv::fake {

// Small real files the service hands out, so a viewer has something to decode.
QByteArray samplePng();
QByteArray sampleJpeg();
// A one-page PDF with the title on it.
QByteArray samplePdf(const QString& title);

} // namespace orv::fake
