#pragma once
// A small school API in SDL, shared by the GraphQL test suites. It uses every SDL construct the
// real schema file uses: schema block, descriptions, comments, custom scalar, enums, interfaces,
// a union, input objects with defaults, list and non-null wrappers, a custom directive.
#include <QString>

namespace vl::gql::testing {

inline QString testSchemaSdl() {
    return QStringLiteral(R"SDL(
"""
A small school API for tests.
"""
schema {
  query: Query
  mutation: Mutation
}

# Times are ISO-8601 texts.
scalar Time

"Kinds of account."
enum AccountKind { PARENT STAFF STUDENT TEACHER }
enum SignedOutReason { EXPIRED LOCKED LOGOUT }
enum Gender { FEMALE MALE }
enum DevicePlatform { MACOS WINDOWS WEB }
enum ClientKind { APP WEB }

interface Node {
  id: ID!
}

type School {
  code: ID!
  name: String!
  logoUrl: String
}

type Viewer implements Node {
  id: ID!
  fullName: String!
  givenName: String
  kind: AccountKind!
  roles: [String!]!
  school: School!
}

type RoomPerson implements Node {
  id: ID!
  fullName: String!
  givenName: String!
  gender: Gender
}

type ChatMessage implements Node {
  id: ID!
  text: String!
  sentAt: Time!
  author: RoomPerson
}

union FeedItem = RoomPerson | ChatMessage

type ClassSession implements Node {
  id: ID!
  title: String
  startsAt: Time!
  teacher: RoomPerson
  "Students in the room, in roster order."
  students(first: Int = 10, after: String): [RoomPerson!]!
  feed: [FeedItem!]!
  roomLocked: Boolean!
  micPolicyVersion: Int!
}

input DeviceInput {
  label: String!
  platform: DevicePlatform!
}

input LoginInput {
  username: String!
  password: String!
  schoolCode: String
  client: ClientKind = WEB
  device: DeviceInput
}

type LoginResult {
  status: String!
  viewer: Viewer
}

type Query {
  me: Viewer
  signedOutReason: SignedOutReason
  node(id: ID!): Node
  classSession(id: ID!): ClassSession
  sessions(ids: [ID!]!): [ClassSession]!
  search(text: String!, limit: Int = 20, kinds: [AccountKind!]): [FeedItem!]!
  echo(time: Time, ratio: Float, flag: Boolean, count: Int, ids: [ID], device: DeviceInput): String
}

type Mutation {
  login(input: LoginInput!): LoginResult!
  logout: Boolean!
  setRoomLocked(sessionId: ID!, locked: Boolean!): ClassSession
}

directive @cached(ttl: Int = 60) on FIELD | QUERY
)SDL");
}

} // namespace vl::gql::testing
