/*
 * Gives GStreamer's and GLib's C objects scoped ownership: a deleter for each release function,
 * unique_ptr aliases over them, and two helpers that turn a raw element pointer into a handle, one
 * by taking over a floating reference, the other by adding a new one.
 */
#pragma once

#include <gst/gst.h>

#include <memory>

namespace velmira::gst {

// Owned references to GStreamer objects: each releases its reference when it goes.
struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object) {
            gst_object_unref(object);
        }
    }
};
// No null test is needed here or in the deleters below: unique_ptr does not call its deleter for
// an empty handle.
struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct SampleUnref {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
struct IteratorFree {
    void operator()(GstIterator* iterator) const { gst_iterator_free(iterator); }
};
// Only for a structure that no message or caps owns; one read out of a message is freed with that
// message.
struct StructureFree {
    void operator()(GstStructure* structure) const { gst_structure_free(structure); }
};

using Object = std::unique_ptr<GstObject, ObjectUnref>;
using Element = std::unique_ptr<GstElement, ObjectUnref>;
using Bus = std::unique_ptr<GstBus, ObjectUnref>;
using Pad = std::unique_ptr<GstPad, ObjectUnref>;
using Factory = std::unique_ptr<GstElementFactory, ObjectUnref>;
using Message = std::unique_ptr<GstMessage, MessageUnref>;
using Sample = std::unique_ptr<GstSample, SampleUnref>;
using Caps = std::unique_ptr<GstCaps, CapsUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;
using Iterator = std::unique_ptr<GstIterator, IteratorFree>;
using Structure = std::unique_ptr<GstStructure, StructureFree>;
template <typename T>
using GMemory = std::unique_ptr<T, GFree>;

// Takes a floating reference as our own.
inline Element adopt(GstElement* element) {
    if (element) {
        // Sinking a floating reference leaves the count as it was; on an element already sunk it
        // adds a reference instead.
        gst_object_ref_sink(element);
    }
    return Element(element);
}

// A new reference to an object someone else holds.
inline Element share(GstElement* element) {
    return Element(element ? GST_ELEMENT(gst_object_ref(element)) : nullptr);
}

}  // namespace velmira::gst
