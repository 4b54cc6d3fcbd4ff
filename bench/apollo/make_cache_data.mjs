#!/usr/bin/env node
// Writes cache_data.json: the answers both cache benchmarks write and read back (the client's
// bench_api_cache and cache_bench.mjs). Deterministic; run again only to change the data:
//
//   node bench/apollo/make_cache_data.mjs
//
// Every object carries __typename, as a client that adds it to every selection would receive.
// Each answer comes twice ("a" and "b"): the same shape with moving parts changed, so a round
// that alternates them does real work instead of writing what is already stored.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const SESSION = 'cs-2026-09-21-7a1';
const DATE = '2026-09-21';

const FAMILY = ['Nguyễn', 'Trần', 'Lê', 'Phạm', 'Hoàng', 'Huỳnh', 'Phan', 'Vũ', 'Võ', 'Đặng'];
const MIDDLE = ['Văn', 'Thị', 'Minh', 'Ngọc', 'Gia', 'Thanh', 'Quốc', 'Bảo'];
const GIVEN = ['An', 'Bình', 'Chi', 'Dũng', 'Giang', 'Hà', 'Khoa', 'Linh', 'My', 'Nam', 'Phúc', 'Quân', 'Tâm', 'Vy'];

function person(i) {
  const given = GIVEN[(i * 5) % GIVEN.length];
  return {
    id: `st-${String(1000 + i)}`,
    __typename: 'RoomPerson',
    fullName: `${FAMILY[i % FAMILY.length]} ${MIDDLE[(i * 3) % MIDDLE.length]} ${given}`,
    givenName: given,
    locked: false,
    gender: i % 2 ? 'FEMALE' : 'MALE',
  };
}

function roster(variant) {
  const states = ['IN_ROOM', 'IN_ROOM', 'IN_ROOM', 'WAITING', 'LEFT', 'NOT_JOINED'];
  const items = [];
  for (let i = 0; i < 40; i++) {
    const state = states[(i + (variant === 'b' ? 1 : 0)) % states.length];
    const joined = state === 'NOT_JOINED' ? null : `2026-09-21T08:0${i % 10}:${String(10 + i).slice(-2)}Z`;
    items.push({
      __typename: 'RosterItem',
      account: person(i),
      state,
      joinedAt: joined,
      leftAt: state === 'LEFT' ? '2026-09-21T08:30:00Z' : null,
      deviceLabel: i % 3 ? 'iPad' : 'Chromebook',
      connecting: variant === 'b' && i % 7 === 0,
      lobbyEntryId: state === 'WAITING' ? `lobby-${i}` : null,
      micOverride: i % 11 === 0 ? 'ALLOW' : null,
      micOverrideSource: i % 11 === 0 ? 'TEACHER' : null,
      removed: false,
    });
  }
  const count = (s) => items.filter((x) => x.state === s).length;
  return {
    variables: { sessionId: SESSION },
    data: {
      classRoster: {
        __typename: 'ClassRoster',
        items,
        counts: {
          __typename: 'RosterCounts',
          inRoom: count('IN_ROOM'),
          notJoined: count('NOT_JOINED'),
          left: count('LEFT'),
          waiting: count('WAITING'),
          total: items.length,
        },
      },
    },
  };
}

function lesson(i, variant) {
  const start = 7 * 60 + i * 25;
  const hm = (m) => `${String(Math.floor(m / 60)).padStart(2, '0')}:${String(m % 60).padStart(2, '0')}`;
  const teacher = i % 4;
  const status = i < 10 + (variant === 'b' ? 1 : 0) ? 'DONE' : i < 12 ? 'ONGOING' : 'UPCOMING';
  return {
    __typename: 'Lesson',
    subjectId: `sub-${i % 9}`,
    subjectName: ['Toán', 'Tiếng Việt', 'Tiếng Anh', 'Khoa học', 'Lịch sử', 'Địa lý', 'Âm nhạc', 'Mỹ thuật', 'Tin học'][i % 9],
    className: `${6 + (i % 4)}A${1 + (i % 3)}`,
    channelSessionId: i % 5 === 0 ? `ch-${i}` : null,
    title: i % 2 ? `Bài ${i + 1}: Ôn tập` : null,
    source: i % 5 === 0 ? 'CHANNEL' : 'SCHOOL',
    channelName: i % 5 === 0 ? 'Kênh học tập' : null,
    date: DATE,
    startTime: hm(start),
    endTime: hm(start + 20),
    startsAt: `2026-09-21T${hm(start)}:00+07:00`,
    endsAt: `2026-09-21T${hm(start + 20)}:00+07:00`,
    status,
    role: teacher === 0 ? 'MAIN_TEACHER' : 'ASSISTANT',
    linkSlug: `lop-${i}`,
    teacher: { id: `t-${teacher}`, __typename: 'RoomPerson', fullName: `Giáo viên ${teacher}` },
    entry: {
      __typename: 'LessonEntry',
      state: status === 'DONE' ? 'ENDED' : status === 'ONGOING' ? 'OPEN' : 'NOT_YET',
      opensAt: `2026-09-21T${hm(start - 10)}:00+07:00`,
      sessionId: status === 'UPCOMING' ? null : `cs-${i}`,
    },
    prepBoard: i % 3 === 2
      ? null
      : {
          id: `prep-${i}`,
          __typename: 'Board',
          livePageCount: 3 + (i % 5) + (variant === 'b' ? 1 : 0),
          prepMaterials: { __typename: 'PrepMaterialCounts', ready: i % 4, converting: variant === 'b' ? 1 : 0, failed: 0 },
        },
  };
}

function myDay(variant) {
  const lessons = [];
  for (let i = 0; i < 30; i++) lessons.push(lesson(i, variant));
  return {
    variables: { date: DATE },
    data: {
      myDay: {
        __typename: 'MyDay',
        date: DATE,
        enrolled: true,
        lessons,
        next: lessons[12],
      },
    },
  };
}

const out = {
  roster: { a: roster('a'), b: roster('b') },
  myDay: { a: myDay('a'), b: myDay('b') },
};
fs.writeFileSync(path.join(here, 'cache_data.json'), JSON.stringify(out, null, 1) + '\n');
console.log('wrote', path.join(here, 'cache_data.json'));
