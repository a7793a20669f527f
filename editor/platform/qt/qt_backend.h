// Shared state of the Qt backend's files. Nothing outside editor/platform/qt
// includes this header.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class QWidget;
class QMainWindow;

// The main window, or null before createMainWindow and after it is gone.
QMainWindow* qtMainWindow();
// The parent a modal box or dialog should use: the topmost modal dialog when
// one is open, else the main window (or none when `owned` is false).
QWidget* qtModalParent(bool owned);

// Text conversions at the layer's edge: dialog texts are bytes of the ANSI
// code page (Windows-1252), captions, messages and paths are UTF-8.
QString ansiToQString(const std::string& bytes);
std::string qStringToAnsi(const QString& text);
inline QString utf8ToQString(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string qStringToUtf8(const QString& s) { QByteArray b = s.toUtf8(); return std::string(b.constData(), static_cast<size_t>(b.size())); }
