/*
 * Fills empty slots in a set of chat calls with the chat client's functions, the backend answer
 * stream and the attachment store's clear, while a slot the caller has set is kept, so one call
 * can be replaced without touching the others.
 */
#include "chat/SessionAskServices.h"

#include "backend/chat/ChatClient.h"
#include "chat/NativeChatAttachmentStore.h"

// Works on its own copy, so the caller has to take the returned value.
SessionAskServices SessionAskServices::withDefaults(SessionAskServices s)
{
    if (!s.stream)
        s.stream = ChatAnswerStream::backendStream();
    if (!s.loadSessionMessages)
        s.loadSessionMessages = &ChatClient::loadSessionChat;
    if (!s.saveSessionMessages)
        s.saveSessionMessages = &ChatClient::saveSessionChat;
    if (!s.loadProjectMessages)
        s.loadProjectMessages = &ChatClient::loadClassChat;
    if (!s.clearProjectMessages)
        s.clearProjectMessages = &ChatClient::clearClassChat;
    if (!s.loadPrivateMessages)
        s.loadPrivateMessages = &ChatClient::loadPrivateChat;
    if (!s.savePrivateMessages)
        s.savePrivateMessages = &ChatClient::savePrivateChat;
    if (!s.clearPrivateMessages)
        s.clearPrivateMessages = &ChatClient::clearPrivateChat;
    if (!s.clearAttachments)
        s.clearAttachments = &NativeChatAttachmentStore::clear;
    return s;
}
