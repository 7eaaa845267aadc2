/*
 * Preloaded into Wine's 32-bit processes where qemu-user runs them.
 *
 * qemu delivers fault signals to the emulated program with trap number -1 in
 * the machine context. Wine's 32-bit signal handlers decide from that number
 * what kind of exception a fault is, so every access violation, divide by zero
 * or breakpoint would reach the Windows program as an illegal instruction, and
 * structured exception handling would break. This library wraps the handlers
 * installed for the fault signals and fills in the trap number from the
 * signal and its si_code before the real handler runs, as the kernel would.
 *
 * Built freestanding (gcc -m32 -nostdlib -shared): no 32-bit C library
 * headers are needed, so the few layouts used are written out here.
 */

#define SIGILL 4
#define SIGTRAP 5
#define SIGBUS 7
#define SIGFPE 8
#define SIGSEGV 11

#define SA_SIGINFO 4

#define SI_KERNEL 0x80
#define BUS_ADRALN 1
#define FPE_INTDIV 1
#define FPE_INTOVF 2
#define TRAP_TRACE 2

/* i386 trap numbers, as the processor reports them. */
#define TRAP_DIVIDE 0
#define TRAP_DEBUG 1
#define TRAP_BREAKPOINT 3
#define TRAP_OVERFLOW 4
#define TRAP_INVALID_OPCODE 6
#define TRAP_PROTECTION 13
#define TRAP_PAGE_FAULT 14
#define TRAP_FPU 16
#define TRAP_ALIGNMENT 17

/* i386 ucontext_t: uc_flags, uc_link, uc_stack (3 words), then the general
 * registers of uc_mcontext, of which REG_TRAPNO is the 13th. */
#define UCONTEXT_GREGS_OFFSET 20
#define REG_TRAPNO 12

#define MAX_SIGNAL 32
#define RTLD_NEXT ((void*)-1)

typedef void (*info_handler)(int, void*, void*);

struct kernel_siginfo_head {
    int si_signo;
    int si_errno;
    int si_code;
};

/* glibc's struct sigaction on i386. */
struct user_sigaction {
    info_handler handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

typedef int (*sigaction_fn)(int, const struct user_sigaction*, struct user_sigaction*);

extern void* dlsym(void* handle, const char* name);

static info_handler wrapped[MAX_SIGNAL];

static int fault_signal(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP;
}

static int trap_number(int sig, int code) {
    switch (sig) {
    case SIGSEGV: return code == SI_KERNEL ? TRAP_PROTECTION : TRAP_PAGE_FAULT;
    case SIGBUS: return code == BUS_ADRALN ? TRAP_ALIGNMENT : TRAP_PAGE_FAULT;
    case SIGILL: return TRAP_INVALID_OPCODE;
    case SIGFPE:
        if (code == FPE_INTDIV) return TRAP_DIVIDE;
        if (code == FPE_INTOVF) return TRAP_OVERFLOW;
        return TRAP_FPU;
    default: return code == TRAP_TRACE ? TRAP_DEBUG : TRAP_BREAKPOINT;
    }
}

static void fill_trap_number(int sig, void* info, void* context) {
    int* gregs = (int*)((char*)context + UCONTEXT_GREGS_OFFSET);
    if (gregs[REG_TRAPNO] == -1)
        gregs[REG_TRAPNO] = trap_number(sig, ((struct kernel_siginfo_head*)info)->si_code);
}

static void trampoline(int sig, void* info, void* context) {
    if (info && context) fill_trap_number(sig, info, context);
    wrapped[sig](sig, info, context);
}

static int is_real_handler(info_handler h) {
    /* SIG_DFL is 0, SIG_IGN is 1, SIG_ERR is -1. */
    return (unsigned long)h > 1 && h != (info_handler)-1;
}

static sigaction_fn real_sigaction(void) {
    static sigaction_fn real;
    if (!real) real = (sigaction_fn)dlsym(RTLD_NEXT, "sigaction");
    return real;
}

int sigaction(int sig, const struct user_sigaction* act, struct user_sigaction* old) {
    sigaction_fn real = real_sigaction();
    if (!fault_signal(sig) || sig >= MAX_SIGNAL) return real(sig, act, old);

    info_handler previous = wrapped[sig];
    int result;
    if (act && (act->flags & SA_SIGINFO) && is_real_handler(act->handler)) {
        struct user_sigaction copy = *act;
        copy.handler = trampoline;
        wrapped[sig] = act->handler;
        result = real(sig, &copy, old);
        if (result != 0) wrapped[sig] = previous;
    } else {
        result = real(sig, act, old);
    }
    /* The caller sees the handler it installed, never the trampoline. */
    if (result == 0 && old && old->handler == trampoline) old->handler = previous;
    return result;
}
