// The arguments of the running LISP call, released on every way out of a body.
#pragma once

#include "lisp/adslib.h"

class CallArguments {
public:
    CallArguments() : m_head(acedGetArgs()) {}
    ~CallArguments() { acutRelRb(m_head); }
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
    resbuf* head() const { return m_head; }

private:
    resbuf* m_head;
};
