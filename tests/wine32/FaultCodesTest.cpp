// Processor faults reach a Windows program as the exceptions Windows gives
// them. Where Wine's 32-bit loader runs under an emulator, this holds only
// with the trap-number fix that scripts/setup.sh preloads; without it every
// fault below arrives as an illegal instruction.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

volatile DWORD g_code;
void* g_jump[5];

// The handler resumes here, on the faulting stack, and jumps back to CodeOf.
void __attribute__((noinline)) Recover() { __builtin_longjmp(g_jump, 1); }

LONG CALLBACK RecordAndRecover(PEXCEPTION_POINTERS pointers) {
    g_code = pointers->ExceptionRecord->ExceptionCode;
    pointers->ContextRecord->Eip = reinterpret_cast<DWORD>(&Recover);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void __attribute__((noinline)) WriteThroughNull() { *static_cast<volatile int*>(nullptr) = 1; }

void __attribute__((noinline)) ReadUnmapped() {
    // Through a variable, so the compiler cannot see the address is bad.
    volatile int* volatile address = reinterpret_cast<volatile int*>(0x10);
    volatile int value = *address;
    (void)value;
}

void __attribute__((noinline)) DivideByZero() {
    volatile int zero = 0;
    volatile int seven = 7;
    volatile int result = seven / zero;
    (void)result;
}

void __attribute__((noinline)) Breakpoint() { __asm__ volatile("int3"); }

DWORD __attribute__((noinline)) CodeOf(void (*fault)()) {
    g_code = 0;
    if (__builtin_setjmp(g_jump) == 0) fault();
    return g_code;
}

struct FaultCase {
    const char* name;
    void (*fault)();
    DWORD code;
};

const FaultCase kFaults[] = {
    {"write through a null pointer", WriteThroughNull, EXCEPTION_ACCESS_VIOLATION},
    {"read of an unmapped page", ReadUnmapped, EXCEPTION_ACCESS_VIOLATION},
    {"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"breakpoint instruction", Breakpoint, EXCEPTION_BREAKPOINT},
};

TEST(FaultCodes, EachFaultArrivesAsItsOwnException) {
    PVOID handler = ::AddVectoredExceptionHandler(1, RecordAndRecover);
    ASSERT_NE(handler, nullptr);
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        DWORD code = CodeOf(c.fault);
        EXPECT_EQ(code, c.code) << std::hex << "exception code 0x" << code;
    }
    ::RemoveVectoredExceptionHandler(handler);
}

}  // namespace
