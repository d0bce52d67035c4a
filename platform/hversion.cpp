#include "platform/hversion.h"
HVersion::HVersion(const QString &) {}
HVersion::~HVersion() = default;
QString HVersion::value(int index) const { return index >= 0 && index < ValueCount ? m_values[index] : QString(); }
