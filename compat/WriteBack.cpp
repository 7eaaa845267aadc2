#include "WriteBack.h"

void WriteBack::Start() {
#ifdef _WIN32
    if (m_flush && m_flush->Running()) return;
    m_flush.reset(new BackgroundFlush(m_file));
#else
    m_file.StartWriteBack();
#endif
}
