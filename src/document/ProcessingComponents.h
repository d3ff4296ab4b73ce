#pragma once
// Binding a processing component's inputs to sensor elements after its properties
// dialog was confirmed.

class CBVComponent;
class CMainFrameCore;

// Removes the subscriptions of the component's inputs from every source, takes the
// edited copy (CBVComponent::CopyFrom) and subscribes every input whose source and
// template resolve; the source pane hears of each. Returns how many were subscribed.
int BindComponentInputs(CMainFrameCore& frame, CBVComponent& component, const CBVComponent& edited);
