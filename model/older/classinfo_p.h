#pragma once
// Defines the StaticClass that a class of the older model declares (by hand or through
// VKD2_ABSTRACT_CLASS and VKD2_GRAPH_CLASS in graph.h): one constant per class, named
// after the class.
#include "model/older/basic.h"

// A class known to the registers by name only: it has no parameterless constructor.
#define VKD2_ABSTRACT_IMPL(Cls)                                                                                        \
    TVKD2BasicClass Cls::StaticClass()                                                                                 \
    {                                                                                                                  \
        static const TVKD2ClassInfo info{#Cls, nullptr};                                                               \
        return &info;                                                                                                  \
    }

// A class the registers create by its constructor with no designer or owner.
#define VKD2_GRAPH_IMPL(Cls)                                                                                           \
    TVKD2BasicClass Cls::StaticClass()                                                                                 \
    {                                                                                                                  \
        static const TVKD2ClassInfo info{#Cls, []() -> TVKD2Basic* { return new Cls(nullptr); }};                      \
        return &info;                                                                                                  \
    }

// A class the registers create by its default constructor.
#define VKD2_CLASS_IMPL(Cls)                                                                                           \
    TVKD2BasicClass Cls::StaticClass()                                                                                 \
    {                                                                                                                  \
        static const TVKD2ClassInfo info{#Cls, []() -> TVKD2Basic* { return new Cls; }};                               \
        return &info;                                                                                                  \
    }
