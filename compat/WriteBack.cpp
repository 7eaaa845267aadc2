#include "WriteBack.h"

void WriteBack::Start() {
    m_file.StartWriteBack();
#ifdef _WIN32
    // The system has no call for it here: a flush on a thread stands in.
    if (m_flush && m_flush->Running()) return;
    m_flush.reset(new BackgroundFlush(m_file));
#endif
}
